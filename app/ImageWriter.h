#pragma once
// The loop that writes a disk image: chunks of 128 sectors read from the input in order (the
// unreadable sectors filled in and listed), handed to the target through the block pipeline
// (compressed on worker threads for a compressed image) and written in order. The cancel flag is
// read before each chunk; the chunks already read are still written, also after a read error, so
// the image holds every chunk before the one that failed, as when each chunk is written before
// the next is read. Failures are told through
// the prompter at once: the target that cannot be created or given a new part, a read error
// other than an unreadable sector, and a failed write. A full disk asks whether to try the same
// block again.
#include <atomic>
#include <cstdint>

#include "base/ProgressSink.h"
#include "base/ResultCode.h"
#include "io/BadSectorList.h"
#include "io/ImageInput.h"
#include "io/ImageTarget.h"

namespace bravik {

struct ImageWriteControl {
  const std::atomic<bool>* cancel = nullptr;
  ProgressSink* progress = nullptr;  // range: the total sectors, or total / 256 from 2^31 on
  bool compress = false;             // the blocks are compressed (a compressed image)
  unsigned threads = 0;              // compressing worker threads; 0: the writer's own
};

struct ImageWriteOutcome {
  ResultCode error = 0;            // what ended the writing early; 0 when it ended or was stopped
  bool created = false;            // the target was created
  std::uint64_t imagedSectors = 0;  // sectors of the input the image holds
  std::uint64_t badSectors = 0;     // of those, sectors filled in because they could not be read
};

ImageWriteOutcome writeImage(ImageInput& input, ImageTarget& target, BadSectorList& bad,
                             const ImageWriteControl& control);

}  // namespace bravik
