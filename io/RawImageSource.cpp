#include "io/RawImageSource.h"

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "io/SectorRun.h"

namespace bravik {

bool RawImageSource::Open(bool quiet) {
  Close();
  openError_ = 0;
  if (format_ != ImageFormat::Raw) {
    openError_ = rc::WinNotSupported;
    if (!quiet)
      prompter().messageBox(path_ + ": compressed and split disk images cannot be read yet.",
                            resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
    return false;
  }
  device_ = platform::openReadOnly(path_, openError_);
  if (device_) return true;
  if (!quiet)
    prompter().messageBox(resourceText(TextId::DiskImageNotOpened), resourceText(TextId::ProgramName), MessageIcon::Error,
                          MessageButtons::Ok);
  return false;
}

std::uint32_t RawImageSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                                   ResultCode& error, std::uint32_t count,
                                   std::uint32_t sectorShift, bool) {
  const std::uint32_t sectorSize = checkedRunSectorSize(device_.get(), sectorShift, count, bufferSize, error);
  if (sectorSize == 0) return 0;
  const std::int64_t got = readRun(*device_, first, buffer, count, sectorSize, error);
  return got < 0 ? 0 : static_cast<std::uint32_t>(static_cast<std::uint64_t>(got) / sectorSize);
}

}  // namespace bravik
