// A compressed image beyond 8 GiB, so that its index entries wrap twice, made as a sparse file:
// the blocks are raw 64 KiB holes except a few that hold data (around each 4 GiB boundary, one
// across it, and compressed ones after it).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <random>

#include "base/Endian.h"
#include "io/CompressedImageFile.h"
#include "io/ImageInfo.h"
#include "io/SectorSource.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageForms.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kBlockBytes = 128 * 512;
constexpr std::uint64_t kFourGiB = 1ull << 32;

Bytes randomBlock(std::uint64_t seed) {
  std::mt19937 random(static_cast<std::uint32_t>(seed));
  Bytes block(kBlockBytes);
  for (auto& b : block) b = static_cast<std::uint8_t>(random());
  return block;
}

Bytes textBlock(std::uint64_t k, std::uint64_t bytes = kBlockBytes) {
  const std::string text = "block " + std::to_string(k) + " ";
  Bytes block(bytes);
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(text[i % text.size()]);
  return block;
}

struct SparseImage {
  std::uint64_t totalSectors = 0;
  std::map<std::uint64_t, Bytes> data;  // the blocks that are not zeros, by number
  std::uint32_t wraps = 0;              // index entries smaller than their predecessor
  std::uint64_t fileSize = 0;
};

// Writes the image: `blocks` blocks, the last one 100 sectors; zero blocks are raw holes.
SparseImage writeSparseImage(const std::filesystem::path& path, std::uint64_t blocks) {
  SparseImage image;
  image.totalSectors = (blocks - 1) * 128 + 100;
  Bytes head(256 + 4 * (blocks + 1), 0);
  std::memcpy(head.data(), "QXDRIVEIMAGE", 12);
  putLe32(head.data() + 12, 1);
  putLe64(head.data() + 16, image.totalSectors);
  putLe32(head.data() + 24, 512);
  std::ofstream out(path, std::ios::binary);
  std::uint64_t offset = head.size();
  std::uint32_t previous = 0;
  int afterBoundary = 0;  // data blocks still to come after the one across a boundary
  for (std::uint64_t k = 0; k < blocks; ++k) {
    const auto entry = static_cast<std::uint32_t>(offset);
    if (entry < previous) ++image.wraps;
    putLe32(head.data() + 256 + 4 * k, previous = entry);
    Bytes stored;
    const bool across = offset / kFourGiB != (offset + kBlockBytes - 1) / kFourGiB;
    const bool last = k + 1 == blocks;
    if (k == 3 || across || afterBoundary > 0 || last) {
      // Across a boundary: raw data; the two blocks after it, block 3 and the last: compressed.
      image.data[k] = last ? textBlock(k, 100 * 512) : across ? randomBlock(k) : textBlock(k);
      stored = test::storedBlock(image.data[k]);
      out.seekp(static_cast<std::streamoff>(offset));
      out.write(reinterpret_cast<const char*>(stored.data()), static_cast<std::streamsize>(stored.size()));
      afterBoundary = across ? 2 : afterBoundary - 1;
    }
    offset += stored.empty() ? kBlockBytes : stored.size();
  }
  const auto end = static_cast<std::uint32_t>(offset);
  if (end < previous) ++image.wraps;
  putLe32(head.data() + 256 + 4 * blocks, end);
  out.seekp(0);
  out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  out.close();
  std::filesystem::resize_file(path, offset);
  image.fileSize = offset;
  return image;
}

TEST(CompressedImageBeyond4GiB, SectorsAfterEachWrapAreReadFromTheirOwn4GiB) {
  test::TempDir dir;
  const auto path = dir / "large.cdsk";
  const std::uint64_t blocks = (2 * kFourGiB) / kBlockBytes + 40;
  const SparseImage image = writeSparseImage(path, blocks);
  ASSERT_GT(image.fileSize, 2 * kFourGiB);
  ASSERT_EQ(image.wraps, 2u);

  auto info = makeRef<ImageInfo>(path.string(), "large");
  Ref<SectorSource> source = info->CreateSource();
  ASSERT_TRUE(source->Open(true));
  Bytes buffer(256 * 512);
  ResultCode error = 0;
  for (const auto& [k, data] : image.data) {
    SCOPED_TRACE(k);
    const auto sectors = static_cast<std::uint32_t>(data.size() / 512);
    // The block alone, the one before it and it in one run, and its last sector alone.
    ASSERT_EQ(source->Read(k * 128, buffer.data(), buffer.size(), error, sectors, 9, false), sectors) << error;
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
    ASSERT_EQ(source->Read(k * 128 - 128, buffer.data(), buffer.size(), error, 128 + sectors, 9, false),
              128 + sectors);
    const auto before = image.data.find(k - 1);
    if (before == image.data.end())
      EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + kBlockBytes, [](std::uint8_t b) { return b == 0; }));
    else
      EXPECT_TRUE(std::equal(before->second.begin(), before->second.end(), buffer.begin()));
    EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin() + kBlockBytes));
  }
  // The image ends at its total.
  EXPECT_EQ(source->Read(image.totalSectors - 1, buffer.data(), buffer.size(), error, 8, 9, false), 1u);
  EXPECT_EQ(error, 0u);
}

}  // namespace
}  // namespace bravik
