#pragma once
// Where the image writer stores the blocks it reads: a plain image file, the parts of a split
// image, or a compressed image. The writer creates the target, writes block after block (asking
// for a new part when the split image's part is full) and finishes it, also when it stops early.
#include <cstdint>
#include <memory>
#include <string>

#include "base/ResultCode.h"
#include "io/BlockPipeline.h"
#include "io/ImageInfo.h"

namespace bravik {

class ImageTarget {
 public:
  virtual ~ImageTarget() = default;
  // Creates the image file (split: the list file, with the sector count on its first line).
  // Returns 0 or the error.
  virtual ResultCode create() = 0;
  // Sectors the current part still takes; 0 when a new part must begin first. Unlimited except
  // for a split image.
  virtual std::uint64_t room() const { return UINT64_MAX; }
  // Closes the full part and begins the next (split only): created under the first free part
  // number and named in the list. Returns 0 or the error.
  virtual ResultCode beginPart() { return rc::Ok; }
  // Writes the next block, which stands for `sectors` sectors of the source. On failure nothing
  // counts as written, so the same block may be written again. Returns 0 or the Windows error
  // number (112: the disk is full).
  virtual ResultCode write(const StoredBlock& block, std::uint32_t sectors) = 0;
  // Completes what was written (a compressed image's index, the length of a file that ends in
  // unwritten zeros) and closes. Returns 0 or the error.
  virtual ResultCode finish() = 0;
  // Deletes the files the target made (after finish()), for an image the user does not keep.
  virtual void remove() = 0;
};

// The target for `format` at `path`, for a source of `totalSectors` sectors of `bytesPerSector`.
std::unique_ptr<ImageTarget> makeImageTarget(ImageFormat format, const std::string& path,
                                             std::uint64_t totalSectors, std::uint32_t bytesPerSector);

}  // namespace bravik
