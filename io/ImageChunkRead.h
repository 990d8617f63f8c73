#pragma once
// One chunk of sectors read for a disk image. A run that fails with a data error is read again
// sector by sector; every sector that cannot be read (a data error, or past the end of the
// medium) is filled in as the input fills it and noted in the bad-sector list. Any other read
// error stops the image.
#include <cstdint>

#include "base/ResultCode.h"
#include "io/BadSectorList.h"
#include "io/ImageInput.h"

namespace bravik {

struct ChunkRead {
  ResultCode readError = 0;  // a read error that stops the image
  ResultCode listError = 0;  // the bad-sector list could not be written
  std::uint32_t delivered = 0;  // sectors in the buffer (all of them unless an error stops)
};

// Reads `count` sectors from `first` into `buffer` (room for count sectors).
ChunkRead readImageChunk(ImageInput& input, std::uint64_t first, std::uint32_t count,
                         std::uint8_t* buffer, BadSectorList& bad);

}  // namespace bravik
