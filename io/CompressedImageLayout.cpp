/*
 * Builds the 256-byte header of a compressed image; value-initialising the array leaves bytes 28
 * to 255 zero, as the layout requires.
 */
#include "io/CompressedImageLayout.h"

#include <cstring>

#include "base/Endian.h"

namespace bravik {

CompressedImageHeader compressedImageHeader(std::uint64_t totalSectors, std::uint32_t bytesPerSector) {
  CompressedImageHeader header{};
  std::memcpy(header.data(), kCompressedImageMagic, sizeof kCompressedImageMagic);
  putLe32(header.data() + 12, kCompressedImageVersion);
  putLe64(header.data() + 16, totalSectors);
  putLe32(header.data() + 24, bytesPerSector);
  return header;
}

}  // namespace bravik
