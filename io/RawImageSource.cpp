/*
 * Opens the image path read-only through the platform layer and hands each read to
 * readWholeSectors. A run that reaches the end of the file therefore returns only the whole
 * sectors it got.
 */
#include "io/RawImageSource.h"

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "io/SectorRun.h"

namespace bravik {

bool RawImageSource::Open(bool quiet) {
  // Closing first drops any earlier handle, so Open can be called again on the same reader.
  // openError_ is cleared so that LastOpenError reports only this attempt.
  Close();
  openError_ = 0;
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
  return readWholeSectors(device_.get(), first, buffer, bufferSize, error, count, sectorShift);
}

}  // namespace bravik
