#pragma once
// The layout of a compressed disk image (all numbers little-endian):
//   0    12  magic "QXDRIVEIMAGE"
//   12    4  version, 1
//   16    8  total sectors of the source (non-zero)
//   24    4  bytes per sector of the source (non-zero)
//   28  228  zero
//   256 4 × (B + 1)  block index, B = ceil(total / 128)
//   then the blocks.
// Block k holds sectors 128k to 128k + 127. Index entry k is the low 32 bits of the file offset
// where block k starts, entry B the offset just after the last block; a block's stored length is
// the difference of neighbouring entries (modulo 2^32). A block is stored as zlib's compress2
// output at level 6 when that is shorter than its sectors, else raw, and a stored length of
// 128 × bytes per sector means raw. The writer pads the last block with zero sectors to 128, so
// every block, the last one too, is 128 sectors long once read. An entry smaller than its
// predecessor starts the next 4 GiB of the file.
#include <array>
#include <cstdint>

namespace bravik {

inline constexpr char kCompressedImageMagic[12] = {'Q', 'X', 'D', 'R', 'I', 'V', 'E', 'I', 'M', 'A', 'G', 'E'};
inline constexpr std::uint32_t kCompressedImageVersion = 1;
inline constexpr std::uint32_t kCompressedImageHeaderBytes = 256;
inline constexpr std::uint32_t kCompressedImageBlockSectors = 128;
inline constexpr int kCompressedImageLevel = 6;

using CompressedImageHeader = std::array<std::uint8_t, kCompressedImageHeaderBytes>;

// The header of an image of `totalSectors` sectors of `bytesPerSector` bytes.
CompressedImageHeader compressedImageHeader(std::uint64_t totalSectors, std::uint32_t bytesPerSector);

// B, the number of blocks of an image of `totalSectors` sectors.
inline constexpr std::uint64_t compressedImageBlocks(std::uint64_t totalSectors) {
  return totalSectors / kCompressedImageBlockSectors + (totalSectors % kCompressedImageBlockSectors != 0);
}

// Where the first block starts: after the header and the B + 1 index entries.
inline constexpr std::uint64_t compressedImageDataStart(std::uint64_t totalSectors) {
  return kCompressedImageHeaderBytes + 4 * (compressedImageBlocks(totalSectors) + 1);
}

}  // namespace bravik
