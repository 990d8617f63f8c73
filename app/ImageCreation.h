#pragma once
// The create-image command once the source and the path are chosen, the same for both front
// ends: the input opened (ImageInputOpening.h), the free space of the target folder checked for a
// plain or split image (TextId::ImageSpaceShort: the user may go on anyway), the job run by the
// scan controller's worker while the caller's waiter handles input (the waiter's stop request is
// the cancel), and afterwards an image that holds less than the source: deleted when nothing was
// written, else kept or deleted as the user answers TextId::DeletePartialImage.
#include <cstdint>
#include <functional>
#include <string>

#include "app/ScanController.h"
#include "base/ResultCode.h"
#include "io/SourceInfo.h"

namespace bravik {

struct ImageRequest {
  Ref<SourceInfo> source;
  std::string path;
  // A whole disk, and a source no analyser takes, are copied sector by sector (otherwise a disk
  // is ignored and such a source refused).
  bool anySource = false;
  // A partial image is kept without asking.
  bool keepPartial = false;
  // Workers that compress a compressed image; 0: one per processor.
  unsigned threads = 0;
  // Where the writing's progress goes (null: the controller's progress bar).
  ProgressSink* progress = nullptr;
  // Told true once the writing has started and false once it has ended, before any question
  // about the partial image (a window shows and hides its progress dialog).
  std::function<void(bool writing)> writing;
};

struct ImageResult {
  enum class Status {
    Refused,     // a source of a kind that is not imaged
    Unreadable,  // no input: `error`
    Declined,    // the user would not write to a folder without the space
    NotStarted,  // no worker could start
    Failed,      // the image file could not be created: `error`
    Complete,    // the image holds the whole source (`error` may still tell of a late failure)
    Partial,     // the image holds less than the source and is kept
    Removed,     // the image held less than the source and was deleted
  } status = Status::Refused;
  ResultCode error = 0;  // what ended the writing early (0 when it ended or was stopped)
  bool stopped = false;  // stopped by the user
  std::uint64_t sizeBytes = 0;
  std::uint64_t imagedBytes = 0;
  std::uint64_t badSectors = 0;
  std::string badSectorListPath;
};

ImageResult createImage(ScanController& controller, const ImageRequest& request);

}  // namespace bravik
