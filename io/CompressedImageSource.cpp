/*
 * Opens a compressed image file through CompressedImageFile and reads it in whole sectors. Open
 * tells the user why opening failed unless asked to be quiet. Read hands the opened image to
 * readWholeSectors. Open calls Close first, so any earlier image is released before the new one is
 * opened.
 */
#include "io/CompressedImageSource.h"

#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "io/SectorRun.h"
#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

void showError(const std::string& text) {
  prompter().messageBox(text, resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
}

// Each open problem maps to one message. A file that did not open gets the not-opened text, and an
// unreadable index shows its result code. The four damage checks share the damaged-image text,
// with the problem's number filled in; None shows nothing.
void showOpenFailure(const CompressedImageFile::OpenFailure& failure) {
  using Problem = CompressedImageFile::Problem;
  switch (failure.problem) {
    case Problem::None: return;
    case Problem::NotOpened: showError(resourceText(TextId::DiskImageNotOpened)); return;
    case Problem::IndexUnreadable: ShowResultCode(failure.error); return;
    case Problem::ShortHeader:
    case Problem::InvalidHeader:
    case Problem::ShortIndex:
    case Problem::TooManyWraps:
      showError(formatText(resourceText(TextId::DiskImageDamaged), {static_cast<int>(failure.problem)}));
      return;
  }
}

}  // namespace

bool CompressedImageSource::Open(bool quiet) {
  Close();
  openError_ = 0;
  if (path_.empty()) {
    // An empty path fails with rc::KeyNotOpen and never shows a message, even when the open is not
    // quiet.
    openError_ = rc::KeyNotOpen;
    return false;
  }
  CompressedImageFile::OpenFailure failure;
  image_ = CompressedImageFile::open(path_, failure);
  if (image_) return true;
  // openError_ takes the failure's error code whichever problem stopped the open.
  openError_ = failure.error;
  if (!quiet) showOpenFailure(failure);
  return false;
}

std::uint32_t CompressedImageSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                                          ResultCode& error, std::uint32_t count, std::uint32_t sectorShift, bool) {
  // The zero-fill flag is ignored here; unreadable sectors are not filled in by this reader.
  return readWholeSectors(image_.get(), first, buffer, bufferSize, error, count, sectorShift);
}

}  // namespace bravik
