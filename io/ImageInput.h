#pragma once
// What the image writer copies: a run of sectors of one size, read without zero filling, and what
// an unreadable sector becomes in the image. A volume is read through its analyser (so its
// replacement boot sector goes into the image); a whole disk or a source no analyser takes is
// read through its sector source.
#include <cstdint>

#include "base/ResultCode.h"

namespace bravik {

class ImageInput {
 public:
  virtual ~ImageInput() = default;
  virtual std::uint64_t totalSectors() const = 0;
  virtual std::uint32_t bytesPerSector() const = 0;
  // Reads `count` sectors at `first` into `buffer` (room for count sectors). Returns the sectors
  // delivered; fewer with `error` 0 means the medium ended, with 23 that a sector is unreadable.
  virtual std::uint32_t read(std::uint64_t first, std::uint32_t count, std::uint8_t* buffer,
                             ResultCode& error) = 0;
  // Fills the sector `sector` that could not be read: zeros, unless something stands in for it.
  virtual void fillUnreadable(std::uint64_t sector, std::uint8_t* buffer) = 0;
};

}  // namespace bravik
