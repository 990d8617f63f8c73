/*
 * Builds compressed and split disk images byte by byte. compressedImage cuts the content into
 * blocks of 128 sectors and stores each one through storedBlock. compressedImageOfBlocks then lays
 * out the header, the offset index and the blocks. writeSplitImage writes the parts and then the
 * list file that names them.
 */
#include "tests/support/ImageForms.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Endian.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {

std::vector<std::uint8_t> storedBlock(const std::vector<std::uint8_t>& block) {
  // The output buffer is only as large as the block, so compress2 fails on data that would not
  // shrink, and the block stays raw.
  std::vector<std::uint8_t> packed(block.size());
  uLongf length = static_cast<uLongf>(packed.size());
  if (compress2(packed.data(), &length, block.data(), static_cast<uLong>(block.size()), 6) == Z_OK &&
      length < block.size()) {
    packed.resize(length);
    return packed;
  }
  return block;
}

std::vector<std::uint8_t> compressedImageOfBlocks(std::uint64_t total, std::uint32_t bytesPerSector,
                                                  const std::vector<std::vector<std::uint8_t>>& blocks) {
  // The header, plus one 32-bit index entry per block and one more. With 3 blocks the first block
  // starts at 256 + 16 = 272.
  std::vector<std::uint8_t> image(256 + 4 * (blocks.size() + 1), 0);
  std::memcpy(image.data(), "QXDRIVEIMAGE", 12);
  putLe32(image.data() + 12, 1);
  putLe64(image.data() + 16, total);
  putLe32(image.data() + 24, bytesPerSector);
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    // Each entry is the offset where block k starts, which is the image size before it is
    // appended. The extra entry written after the loop is the end, so block k's length is entry
    // k+1 minus entry k.
    putLe32(image.data() + 256 + 4 * k, static_cast<std::uint32_t>(image.size()));
    image.insert(image.end(), blocks[k].begin(), blocks[k].end());
  }
  putLe32(image.data() + 256 + 4 * blocks.size(), static_cast<std::uint32_t>(image.size()));
  return image;
}

std::vector<std::uint8_t> compressedImage(const std::vector<std::uint8_t>& content, std::uint32_t bytesPerSector,
                                          FinalBlock final) {
  // For example, 512-byte sectors give 65536-byte blocks.
  const std::size_t blockBytes = std::size_t{128} * bytesPerSector;
  std::vector<std::vector<std::uint8_t>> blocks;
  for (std::size_t start = 0; start < content.size(); start += blockBytes) {
    std::vector<std::uint8_t> block(content.begin() + static_cast<std::ptrdiff_t>(start),
                                    content.begin() + static_cast<std::ptrdiff_t>(std::min(content.size(), start + blockBytes)));
    if (final == FinalBlock::Padded) block.resize(blockBytes, 0);
    blocks.push_back(storedBlock(block));
  }
  // The total counts only the real sectors. With 300 sectors, the blocks hold 128, 128 and 44
  // sectors (the last padded to 128 when asked), and the total is still 300.
  return compressedImageOfBlocks(content.size() / bytesPerSector, bytesPerSector, blocks);
}

void writeSplitImage(const std::filesystem::path& listPath, const std::vector<std::uint8_t>& content) {
  constexpr std::size_t kPart = 0x80000000u;
  std::string list = std::to_string(content.size() / 512) + "\n";
  const std::string base = (listPath.parent_path() / listPath.stem()).string();
  // Each part holds 2 GiB, and suffixes are two hex digits beside the list's stem: "img.lst" gives
  // "img.sd00", and the eleventh part is ".sd0A".
  for (std::size_t start = 0, part = 0; start < content.size(); start += kPart, ++part) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".sd%02zX", part);
    list += std::string(suffix) + "\n";
    writeFile(base + suffix, std::vector<std::uint8_t>(content.begin() + static_cast<std::ptrdiff_t>(start),
                                                       content.begin() + static_cast<std::ptrdiff_t>(std::min(content.size(), start + kPart))));
  }
  writeFile(listPath, std::vector<std::uint8_t>(list.begin(), list.end()));
}

}  // namespace bravik::test
