#pragma once
// Compressed and split disk images laid out by hand, so the readers can be tested apart from the
// writer. Compressed: the 256-byte header ("QXDRIVEIMAGE", version 1, total sectors, bytes per
// sector, zeros), B + 1 index entries (B = ceil(total / 128)), then the blocks of 128 sectors,
// each a zlib stream (level 6) when that is shorter, else raw. Split: a list file with the total
// and one ".sdNN" suffix per 2 GiB part.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bravik::test {

// How the final block of a compressed image is stored when its sectors do not fill 128.
enum class FinalBlock {
  TrueLength,  // its own sectors only
  Padded,      // padded with zeros to 128 sectors
};

// `content` is a whole number of `bytesPerSector` sectors.
std::vector<std::uint8_t> compressedImage(const std::vector<std::uint8_t>& content, std::uint32_t bytesPerSector,
                                          FinalBlock final = FinalBlock::TrueLength);

// A compressed image of `total` sectors of `bytesPerSector` bytes whose blocks are stored as
// `blocks` gives them (the index follows their lengths), for images with damaged blocks.
std::vector<std::uint8_t> compressedImageOfBlocks(std::uint64_t total, std::uint32_t bytesPerSector,
                                                  const std::vector<std::vector<std::uint8_t>>& blocks);

// A block as the compressed form stores it: the zlib stream when shorter than `block`, else
// `block` itself.
std::vector<std::uint8_t> storedBlock(const std::vector<std::uint8_t>& block);

// Writes `content` (in 512-byte sectors) as the split image `listPath` with its parts beside it.
void writeSplitImage(const std::filesystem::path& listPath, const std::vector<std::uint8_t>& content);

}  // namespace bravik::test
