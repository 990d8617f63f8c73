/*
 * Opens a split image through SplitImageFile and reads whole sectors from it. openError_ keeps the
 * reason the last Open failed.
 */
#include "io/SplitImageSource.h"

#include "base/Prompter.h"
#include "io/SectorRun.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

bool SplitImageSource::Open(bool quiet) {
  // Any image already open is dropped first, so a failed Open leaves none open.
  Close();
  openError_ = 0;
  if (listPath_.empty()) {
    // An empty list path fails at once, without touching any file.
    openError_ = rc::KeyNotOpen;
    return false;
  }
  image_ = SplitImageFile::open(listPath_, openError_);
  if (image_) return true;
  if (!quiet)
    prompter().messageBox(resourceText(TextId::DiskImageNotOpened), resourceText(TextId::ProgramName),
                          MessageIcon::Error, MessageButtons::Ok);
  return false;
}

std::uint32_t SplitImageSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                                     std::uint32_t count, std::uint32_t sectorShift, bool) {
  // The last argument, the zero-fill flag, is not used here.
  return readWholeSectors(image_.get(), first, buffer, bufferSize, error, count, sectorShift);
}

}  // namespace bravik
