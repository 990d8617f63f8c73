// The HFS parsers on hand-built bytes, and patched copies of the HFS+ fixture: damaged headers,
// B-tree nodes and extents end in a report line or a code, never in a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "base/Endian.h"
#include "fs/hfs/BTreeNode.h"
#include "fs/hfs/CatalogRecord.h"
#include "fs/hfs/HfsFork.h"
#include "tests/fs/hfs/HfsTestSupport.h"

namespace bravik::test {
namespace {

using namespace hfs;

void putBe16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void putBe32(std::uint8_t* p, std::uint32_t v) {
  putBe16(p, v >> 16);
  putBe16(p + 2, v & 0xFFFF);
}

// A 512-byte leaf node whose offset table holds `offsets` (the last one is the free space).
std::vector<std::uint8_t> leafNode(const std::vector<std::uint32_t>& offsets, std::uint32_t claimed) {
  std::vector<std::uint8_t> node(512, 0);
  node[8] = 0xFF;
  putBe16(node.data() + 10, claimed);
  for (std::size_t i = 0; i < offsets.size(); ++i) putBe16(node.data() + 512 - 2 * i - 2, offsets[i]);
  return node;
}

TEST(HfsBTreeNode, RecordOffsetsAreCheckedInOrder) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> offsets;
    std::uint32_t claimed;
    std::uint32_t usable;
  };
  const Case cases[] = {
      {"three in order", {14, 40, 90, 120}, 3, 3},
      {"the second goes backwards", {14, 90, 40, 120}, 3, 2},
      {"the second repeats the first", {14, 14, 90, 120}, 3, 1},
      {"below the descriptor", {10, 40, 90, 120}, 3, 0},
      {"inside the offset table", {14, 40, 505, 120}, 3, 2},
      {"beyond the node", {14, 40, 600, 120}, 3, 2},
      {"more records than the node holds", {14, 40}, 300, 0},
      {"a count above 0x7000", {14, 40}, 0x7001, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> bytes = leafNode(c.offsets, c.claimed);
    BTreeNode node;
    ASSERT_TRUE(node.parse(bytes.data(), bytes.size()));
    std::uint32_t usable = 0;
    NodeRecord record;
    while (node.record(usable, record)) {
      EXPECT_GE(record.offset, 14u);
      EXPECT_LE(record.offset + record.length, bytes.size() - 2 * (node.recordCount() + 1));
      ++usable;
    }
    EXPECT_EQ(usable, c.usable);
  }
  // Kinds other than leaf, index, header and map, and sizes out of range, are refused.
  std::vector<std::uint8_t> bytes = leafNode({14, 20}, 1);
  BTreeNode node;
  bytes[8] = 3;
  EXPECT_FALSE(node.parse(bytes.data(), bytes.size()));
  bytes[8] = 0xFE;
  EXPECT_FALSE(node.parse(bytes.data(), bytes.size()));
  bytes[8] = 0xFF;
  EXPECT_FALSE(node.parse(bytes.data(), 8));
  EXPECT_FALSE(node.parse(nullptr, 512));
}

TEST(HfsCatalogRecord, NamesAndBounds) {
  // An HFS+ file record named "a\0b/c" (a character 0, a slash) with a data fork.
  std::vector<std::uint8_t> r(2 + 6 + 10 + 248, 0);
  putBe16(r.data(), 6 + 10);
  putBe32(r.data() + 2, 77);
  putBe16(r.data() + 6, 5);
  const char16_t name[] = {u'a', 0, u'b', u'/', 0x00E9};
  for (int i = 0; i < 5; ++i) putBe16(r.data() + 8 + 2 * i, name[i]);
  std::uint8_t* body = r.data() + 18;
  putBe16(body, FileRecord);
  putBe32(body + 8, 99);
  putBe32(body + 12, 0);
  putBe32(body + 16, 1);
  putBe32(body + 92, 5000);
  putBe32(body + 104, 40);
  putBe32(body + 108, 3);
  CatalogRecord out;
  ASSERT_TRUE(parseCatalogRecord(r.data(), r.size(), true, out));
  EXPECT_EQ(out.type, FileRecord);
  EXPECT_EQ(out.parentId, 77u);
  EXPECT_EQ(out.id, 99u);
  EXPECT_EQ(out.name, "a b:\xC3\xA9");
  EXPECT_EQ(out.dataSize, 5000u);
  EXPECT_EQ(out.dataExtents.extents[0].start, 40u);
  EXPECT_EQ(out.creation, 9561628800ull * 10000000ull);  // 1904-01-01
  EXPECT_EQ(out.modification, out.creation + 10000000ull);
  // Cut anywhere inside the body, or with a name longer than its key: refused.
  EXPECT_FALSE(parseCatalogRecord(r.data(), r.size() - 100, true, out));
  putBe16(r.data() + 6, 6);
  EXPECT_FALSE(parseCatalogRecord(r.data(), r.size(), true, out));
  putBe16(r.data() + 6, 5);
  putBe16(r.data(), 4);
  EXPECT_FALSE(parseCatalogRecord(r.data(), r.size(), true, out));

  // Classic HFS: a folder named "caf\x8E" (Mac OS Roman e-acute), its record at an even offset.
  std::vector<std::uint8_t> c(12 + 70, 0);
  c[0] = 10;  // key length: reserved, parent id, name length and 4 name bytes
  putBe32(c.data() + 2, 2);
  c[6] = 4;
  std::memcpy(c.data() + 7, "caf\x8E", 4);
  c[12] = FolderRecord;
  putBe32(c.data() + 12 + 6, 31);
  ASSERT_TRUE(parseCatalogRecord(c.data(), c.size(), false, out));
  EXPECT_EQ(out.type, FolderRecord);
  EXPECT_EQ(out.name, "caf\xC3\xA9");
  EXPECT_EQ(out.id, 31u);
  c[0] = 40;  // beyond the classic key's length
  EXPECT_FALSE(parseCatalogRecord(c.data(), c.size(), false, out));
}

// The HFS+ fixture unpacked and patched before it is opened.
class PatchedVolume {
 public:
  PatchedVolume() : image_(unpackFixture("hfsplus-files", dir_)) { bytes_ = readFile(image_); }
  std::uint8_t* at(std::size_t offset) { return bytes_.data() + offset; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::uint32_t catalogOffset() { return be32(at(1024 + 272 + 16)) * 2048; }
  std::unique_ptr<HfsVolume> open() {
    writeFile(image_, bytes_);
    return std::make_unique<HfsVolume>(image_);
  }

 private:
  TempDir dir_;
  std::filesystem::path image_;
  std::vector<std::uint8_t> bytes_;
};

TEST(HfsHostileVolume, BadHeadersEndTheOpenWithAReportLine) {
  struct Case {
    const char* what;
    std::function<void(PatchedVolume&)> patch;
    const char* reportHas;
  };
  const Case cases[] = {
      {"block size 256", [](PatchedVolume& v) { putBe32(v.at(1024 + 40), 256); }, "256 bytes"},
      {"block size 0", [](PatchedVolume& v) { putBe32(v.at(1024 + 40), 0); }, "0 bytes"},
      {"block size 256 KiB", [](PatchedVolume& v) { putBe32(v.at(1024 + 40), 262144); }, "262144"},
      {"block size 1000", [](PatchedVolume& v) { putBe32(v.at(1024 + 40), 1000); }, "1000"},
      {"catalog node size 8", [](PatchedVolume& v) { putBe16(v.at(v.catalogOffset() + 14 + 18), 8); }, "0x85670B07"},
      {"catalog header of another kind", [](PatchedVolume& v) { *v.at(v.catalogOffset() + 8) = 0; }, "0x85670B05"},
      {"catalog without a key length", [](PatchedVolume& v) { putBe16(v.at(v.catalogOffset() + 14 + 20), 0); }, "0x85670B05"},
      {"catalog outside the volume", [](PatchedVolume& v) { putBe32(v.at(1024 + 272 + 16), 5000); }, "0x85670B02"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatchedVolume patched;
    c.patch(patched);
    const auto volume = patched.open();
    EXPECT_EQ(volume->analyser(), nullptr);
    EXPECT_NE(volume->report.text().find(c.reportHas), std::string::npos) << volume->report.text();
  }
  PatchedVolume none;
  std::memcpy(none.at(1024), "XY", 2);
  EXPECT_EQ(none.open()->analyser(), nullptr);
}

TEST(HfsHostileVolume, ACatalogClaimingMoreThanTheVolumeEndsWithACode) {
  PatchedVolume patched;
  // The catalog claims 1 GiB: its extents end after three nodes, so the walk ends there.
  putBe32(patched.at(1024 + 272 + 4), 0x40000000);
  const auto volume = patched.open();
  ASSERT_NE(volume->analyser(), nullptr) << volume->report.text();
  EXPECT_EQ(volume->analyser()->analyse(volume->context), rc::Ok);
  EXPECT_EQ(volume->rootListing().count("readme.txt"), 1u);
  // Now the catalog's second extent lies beyond the volume.
  PatchedVolume beyond;
  putBe32(beyond.at(1024 + 272 + 24), 0x00FFFFFF);
  const auto cut = beyond.open();
  ASSERT_NE(cut->analyser(), nullptr);
  EXPECT_EQ(cut->analyser()->analyse(cut->context), kHfsBeyondData);
  EXPECT_EQ(cut->rootListing().count("readme.txt"), 1u);
}

// The offset of the first occurrence of `text` as UTF-16BE, or 0.
std::size_t findUtf16(const std::vector<std::uint8_t>& bytes, const std::string& text) {
  std::vector<std::uint8_t> pattern;
  for (char c : text) pattern.insert(pattern.end(), {0, static_cast<std::uint8_t>(c)});
  const auto it = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
  return it == bytes.end() ? 0 : static_cast<std::size_t>(it - bytes.begin());
}

TEST(HfsHardLink, TakesTheContentOfItsIndirectNodeFile) {
  PatchedVolume patched;
  // readme.txt becomes the indirect node file iNode12345 (a name of the same length), and
  // empty.txt a hard link to it.
  const std::size_t readme = findUtf16(patched.bytes(), "readme.txt");
  const std::size_t empty = findUtf16(patched.bytes(), "empty.txt");
  ASSERT_NE(readme, 0u);
  ASSERT_NE(empty, 0u);
  for (int i = 0; i < 10; ++i) putBe16(patched.at(readme + 2 * i), static_cast<std::uint8_t>("iNode12345"[i]));
  std::uint8_t* body = patched.at(empty - 8 + be16(patched.at(empty - 8)) + 2);
  ASSERT_EQ(be16(body), FileRecord);
  std::memcpy(body + 64, "hlnkhfs+", 8);
  putBe32(body + 44, 12345);
  const auto volume = patched.open();
  ASSERT_NE(volume->analyser(), nullptr);
  ASSERT_EQ(volume->analyse(), rc::Ok);
  const auto listing = volume->rootListing();
  ASSERT_EQ(listing.count("empty.txt"), 1u);
  ASSERT_EQ(listing.count("iNode12345"), 1u);
  EXPECT_EQ(listing.at("empty.txt").size, 28u);
  EXPECT_EQ(volume->content(listing.at("empty.txt")), "Bravik HFS+ fixture volume.\n");
  EXPECT_EQ(volume->content(listing.at("iNode12345")), "Bravik HFS+ fixture volume.\n");
}

TEST(HfsFork, ChainsOverflowRecordsOnlyWhereTheExtentsEnd) {
  PatchedVolume patched;
  const auto volume = patched.open();
  HfsAnalyzer& a = *volume->analyser();
  ExtentRecord first;
  first.extents[0] = {10, 2};
  OverflowIndex overflow;
  ExtentRecord loop;
  loop.extents[0] = {12, 1};
  overflow.add(DataFork, 500, 2, loop, true);   // continues at block 2
  overflow.add(DataFork, 500, 1, first, true);  // keyed inside what is covered: never taken
  ExtentRecord empty;
  overflow.add(DataFork, 500, 3, empty, true);  // holds nothing: the chain ends
  Fork fork(a, a.header(), 500, DataFork, 100 * 2048, first, &overflow);
  ASSERT_EQ(fork.pieces().size(), 2u);
  EXPECT_EQ(fork.coveredBytes(), 3u * 2048);
  std::vector<std::uint8_t> buffer(4 * 2048);
  std::uint32_t got = 0;
  EXPECT_EQ(fork.read(0, buffer.data(), 4 * 2048, got), kHfsBeyondData);
  EXPECT_EQ(got, 3u * 2048);
  EXPECT_EQ(fork.read(200 * 2048, buffer.data(), 10, got), kHfsBeyondData);
  EXPECT_EQ(fork.read(0, nullptr, 10, got), kHfsNoDestination);
  // Overlapping extents read the same blocks twice; a block beyond the volume is refused.
  ExtentRecord overlap;
  overlap.extents[0] = {10, 1};
  overlap.extents[1] = {10, 1};
  overlap.extents[2] = {a.header().totalBlocks, 1};
  Fork twice(a, a.header(), 501, DataFork, 3 * 2048, overlap, nullptr);
  EXPECT_EQ(twice.read(0, buffer.data(), 3 * 2048, got), kHfsBeyondData);
  ASSERT_EQ(got, 2u * 2048);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 2048, buffer.begin() + 2048));
}

}  // namespace
}  // namespace bravik::test
