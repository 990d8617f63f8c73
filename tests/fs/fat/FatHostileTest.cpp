// Damaged and hostile volumes: copies of the FAT16 fixture with bytes patched, to show that
// every walk ends, every read stays inside the volume and refused volumes say why.
#include <gtest/gtest.h>

#include <fstream>

#include "fs/fat/FatClusterWalk.h"
#include "base/Endian.h"
#include "tests/fs/fat/FatTestSupport.h"

namespace bravik::test {
namespace {

void patch(const std::filesystem::path& path, std::uint64_t offset, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le16Bytes(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

class FatHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    image_ = unpackFixture("fat16-files", dir_);
    ASSERT_FALSE(image_.empty());
    AnalysedVolume clean(image_);
    ASSERT_NE(clean.analyser(), nullptr);
    geometry_ = clean.analyser()->geometry();
    ASSERT_EQ(geometry_.fatBits, 16u);
    ASSERT_EQ(clean.analyse(), rc::Ok);
    listing_ = clean.listing();
  }
  // Sets the FAT16 entry of `cluster` in the first FAT.
  void setFat(std::uint32_t cluster, std::uint16_t value) {
    patch(image_, geometry_.reservedSectors * 512ull + cluster * 2ull, le16Bytes(value));
  }
  std::uint32_t clusterOf(const std::string& path) const {
    return static_cast<std::uint32_t>(listing_.at(path).location.value());
  }

  TempDir dir_;
  std::filesystem::path image_;
  FatGeometry geometry_;
  std::map<std::string, ListedEntry> listing_;
};

TEST_F(FatHostile, ZeroGeometryIsRefusedWithItsReason) {
  const struct {
    std::uint64_t offset;
    std::string bytes;
    const char* says;
  } cases[] = {{11, le16Bytes(0), "sector size"}, {11, le16Bytes(1000), "sector size"},
               {13, std::string(1, '\0'), "cluster size"}};
  ASSERT_TRUE(loadTexts());
  for (const auto& c : cases) {
    TempDir dir;
    const auto copy = dir / "vol.img";
    std::filesystem::copy_file(image_, copy);
    patch(copy, c.offset, c.bytes);
    auto info = makeRef<ImageInfo>(copy.string(), copy.string());
    Ref<SectorSource> source = info->CreateSource();
    ASSERT_TRUE(source->Open(true));
    OperationReport report;
    FatAnalyzer analyser;
    EXPECT_FALSE(analyser.open(source, false, &report));
    EXPECT_NE(report.text().find(c.says), std::string::npos) << report.text();
    EXPECT_EQ(AnalysedVolume(copy).analyser(), nullptr);
  }
}

TEST_F(FatHostile, LoopingAndRunawayChainsEnd) {
  const std::uint32_t docs = clusterOf("Docs");
  const std::uint32_t many = clusterOf("many.dat");
  setFat(docs, static_cast<std::uint16_t>(docs));  // a directory chain back to itself
  setFat(many + 3, static_cast<std::uint16_t>(many));  // a file chain back to its start
  setFat(clusterOf("Frag/hole-1.txt"), 0xFFF0);  // a chain beyond the last cluster
  AnalysedVolume volume(image_);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  const auto listing = volume.listing();
  EXPECT_EQ(listing.count("Docs/report.txt"), 1u);
  std::size_t docsFiles = 0;
  for (std::uint32_t id = 1; id < 200; ++id)
    if (Ref<FolderItem> f = volume.folders.find(id); f && f->location.value() == docs) docsFiles = f->files().size();
  EXPECT_EQ(docsFiles, 1u);
  // The looping file is read up to its size, going round; the cut chain ends early.
  const ListedEntry& manyEntry = listing.at("many.dat");
  EXPECT_EQ(volume.content(manyEntry).size(), manyEntry.size);
  const ListedEntry& hole = listing.at("Frag/hole-1.txt");
  EXPECT_EQ(volume.content(hole).size(), 512u);
  EXPECT_EQ(volume.analyser()->chance(hole.location, hole.size, nullptr), ChancePoor);
}

TEST_F(FatHostile, EntryNamingAClusterBeyondTheVolumeEndsItsDirectory) {
  // The Docs folder's entry for report.txt is its third (after "." and ".."): point it beyond.
  const std::uint64_t docsSector = geometry_.sectorOf(clusterOf("Docs"));
  patch(image_, docsSector * 512 + 64 + 26, le16Bytes(static_cast<std::uint16_t>(geometry_.clusterCount + 50)));
  AnalysedVolume volume(image_);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  const auto listing = volume.listing();
  EXPECT_EQ(listing.count("Docs/report.txt"), 0u);
  EXPECT_EQ(listing.count("Trash/keep.txt"), 1u);
}

TEST_F(FatHostile, FreeClusterWalkSkipsAllocatedGroups) {
  // Clusters 10000.. are free in the fixture; each gets a line naming it.
  const std::uint32_t first = 10000;
  for (std::uint32_t c = first; c < first + 8; ++c) {
    std::string sector = "cluster " + std::to_string(c) + "\n";
    sector.resize(512, '.');
    patch(image_, geometry_.sectorOf(c) * 512, sector);
  }
  setFat(first + 2, 0xFFFF);
  AnalysedVolume volume(image_);
  const DataLocation deleted(AnalyserLocation0, first);
  auto read = [&](std::uint64_t size) {
    std::string bytes(size, '\0');
    std::unique_ptr<FileReader> reader = volume.analyser()->openStream(deleted, size, "", nullptr);
    bytes.resize(reader->read(0, static_cast<std::uint32_t>(size), bytes.data()));
    std::string clusters;
    for (std::size_t at = 0; at < bytes.size(); at += 512) clusters += bytes.substr(at + 8, 5) + " ";
    return clusters;
  };
  EXPECT_EQ(read(3 * 512), "10000 10001 10003 ");
  EXPECT_EQ(volume.analyser()->chance(deleted, 3 * 512, nullptr), ChanceFair);
  // A second allocated group on the way makes the chance poor.
  setFat(first + 4, 0xFFFF);
  AnalysedVolume again(image_);
  EXPECT_EQ(again.analyser()->chance(deleted, 4 * 512, nullptr), ChancePoor);
  // More data than free clusters before the end of the volume: poor as well.
  EXPECT_EQ(again.analyser()->chance(deleted, 64ull << 20, nullptr), ChancePoor);
  // Reading from the middle takes whole clusters before the offset as skipped.
  std::string middle(20, '\0');
  EXPECT_EQ(volume.analyser()->openStream(deleted, 3 * 512, "", nullptr)->read(512, 20, middle.data()), 20u);
  EXPECT_EQ(middle.substr(0, 13), "cluster 10001");
}

TEST_F(FatHostile, VolumeCutShortIsAnalysedAsFarAsItReads) {
  std::filesystem::resize_file(image_, std::filesystem::file_size(image_) / 2);
  AnalysedVolume volume(image_);
  ASSERT_NE(volume.analyser(), nullptr);
  EXPECT_EQ(volume.analyse(), rc::Ok);
  EXPECT_EQ(volume.listing().count("README.TXT"), 1u);
}

TEST_F(FatHostile, CancelStopsTheAnalysis) {
  AnalysedVolume volume(image_);
  volume.cancel = true;
  EXPECT_EQ(volume.analyse(), rc::Ok);
  EXPECT_TRUE(volume.listing().empty());
}

}  // namespace
}  // namespace bravik::test
