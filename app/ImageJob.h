#pragma once
// One disk image to write: the input it copies, the target its path selects (".cdsk" in the
// lower-cased path: compressed; else ".sdsk": split; else plain) and the list of unreadable
// sectors beside it. The scan controller's worker runs it; the user-interface thread reads the
// outcome once the worker has gone.
#include <atomic>
#include <memory>
#include <string>

#include "app/ImageWriter.h"
#include "io/BadSectorList.h"
#include "io/ImageInfo.h"
#include "io/ImageInput.h"
#include "io/ImageTarget.h"

namespace bravik {

class ImageJob {
 public:
  // `threads`: the workers that compress a compressed image.
  ImageJob(std::unique_ptr<ImageInput> input, std::string path, unsigned threads);

  // Writes the image (ImageWriter.h); `cancel` stops it before the next chunk.
  void run(const std::atomic<bool>& cancel, ProgressSink* progress);
  // Deletes the image's files and its bad-sector list, after run().
  void removeImage();

  const ImageWriteOutcome& outcome() const { return outcome_; }
  // The source's size: total sectors × bytes per sector.
  std::uint64_t sizeBytes() const { return input_->totalSectors() * input_->bytesPerSector(); }
  std::uint64_t imagedBytes() const { return outcome_.imagedSectors * input_->bytesPerSector(); }
  ImageFormat format() const { return format_; }
  const std::string& path() const { return path_; }
  const std::string& badSectorListPath() const { return badSectors_.path(); }

 private:
  std::unique_ptr<ImageInput> input_;
  std::string path_;
  ImageFormat format_;
  unsigned threads_;
  std::unique_ptr<ImageTarget> target_;
  BadSectorList badSectors_;
  ImageWriteOutcome outcome_;
};

}  // namespace bravik
