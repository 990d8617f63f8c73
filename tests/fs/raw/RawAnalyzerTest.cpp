// Opening a raw area, the factory's choice, the saved state and the found files' content.
#include <gtest/gtest.h>

#include "base/TextFormat.h"
#include "fs/AnalyzerFactory.h"
#include "fs/RecoveryChance.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/fs/raw/RawTestVolume.h"
#include "tests/support/NamingSignatureLibrary.h"

namespace bravik::test {
namespace {

class RawAnalyzerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }
};

TEST_F(RawAnalyzerTest, OpensOnlyWithAReadableBootSectorAndAGeometry) {
  // The last case uses 1000, which is not a power of two.
  struct Case {
    const char* what;
    std::uint16_t bytesPerSector;
    std::uint8_t sectorsPerCluster;
    bool opens;
  } cases[] = {
      {"good", 512, 8, true},
      {"no sectors per cluster", 512, 0, false},
      {"no sector size", 0, 8, false},
      {"a sector size reads cannot shift by", 1000, 8, false},
  };
  for (const Case& c : cases) {
    Ref<MemoryVolumeInfo> info = rawVolume(64, 8);
    const std::vector<std::uint8_t> boot = rawBootSector(c.bytesPerSector, c.sectorsPerCluster, 5000);
    std::copy(boot.begin(), boot.end(), info->bytes.begin());
    RawAnalyzer analyser;
    OperationReport report;
    EXPECT_EQ(analyser.open(info->CreateSource(), false, &report), c.opens) << c.what;
    if (c.opens) {
      EXPECT_EQ(report.count(), 0);
      EXPECT_EQ(analyser.totalSectors(), 5000u);
      // 512 bytes × 8 sectors gives 4096 bytes per cluster.
      EXPECT_EQ(analyser.bytesPerCluster(), 4096u);
      continue;
    }
    // The cluster size's line, then the sector size's, each with the value found.
    ASSERT_EQ(report.lines().size(), 2u) << c.what;
    EXPECT_NE(report.lines()[0].find(formatText(resourceText(TextId::BadClusterSize), {unsigned{c.sectorsPerCluster}})),
              std::string::npos) << c.what;
    EXPECT_NE(report.lines()[1].find(formatText(resourceText(TextId::BadSectorSize), {unsigned{c.bytesPerSector}})),
              std::string::npos) << c.what;
  }
  Ref<MemoryVolumeInfo> info = rawVolume(64, 8);
  RawAnalyzer quiet;
  OperationReport report;
  // With the quiet flag set, refusing a boot sector whose byte 13 is 0 adds nothing to the report.
  info->bytes[13] = 0;
  EXPECT_FALSE(quiet.open(info->CreateSource(), true, &report));
  EXPECT_EQ(report.count(), 0);
}

TEST_F(RawAnalyzerTest, TheReplacementBootSectorComesBeforeSectorZero) {
  Ref<MemoryVolumeInfo> info = rawVolume(64, 8);
  info->bytes[13] = 0;                            // sector 0 alone would be refused
  // The replacement boot sector is used before sector 0, so its values, 100 sectors and 2 per
  // cluster, are the ones that take effect.
  info->bootCopy = rawBootSector(512, 2, 100);    // the descriptor's sector is taken
  RawAnalyzer analyser;
  ASSERT_TRUE(analyser.open(info->CreateSource(), true, nullptr));
  EXPECT_EQ(analyser.totalSectors(), 100u);
  EXPECT_EQ(analyser.sectorsPerCluster(), 2u);

  info->bootCopy.clear();
  // With no replacement and sector 0 unreadable, open fails with a single problem that carries
  // that code.
  info->badSectors = {0};
  RawAnalyzer unreadable;
  OperationReport report;
  EXPECT_FALSE(unreadable.open(info->CreateSource(), false, &report));
  ASSERT_EQ(report.problemCount(), 1);
  EXPECT_NE(report.text().find("0x00000017"), std::string::npos) << report.text();
}

TEST_F(RawAnalyzerTest, TheFactoryOpensAQxawVolumeAsARawArea) {
  Ref<MemoryVolumeInfo> info = rawVolume(64, 8);
  std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*info, true, nullptr);
  ASSERT_TRUE(analyser);
  EXPECT_EQ(analyser->kind(), FsRaw);
  // 512 is 64 × 8, from the rawVolume arguments.
  EXPECT_EQ(analyser->totalSectors(), 512u);
  EXPECT_TRUE(analyser->canDeepAnalyse());
}

TEST_F(RawAnalyzerTest, StateKeepsMarksAndCountersAndRefusesOtherKinds) {
  NamingSignatureLibrary library;
  RawArea area(rawVolume(64, 8));
  ASSERT_TRUE(area.opened);
  RunList runs;
  runs.add(80, 87);
  ASSERT_EQ(area.analyser.foundByType()->addFoundFile(library, NamingSignatureLibrary::kZip, runs, 10, area.context, kTreeLast), rc::Ok);
  area.analyser.clusterMarks()->set(10);
  ArchiveWriter out;
  ASSERT_EQ(area.analyser.saveState(out), rc::Ok);
  const std::vector<std::uint8_t> saved = out.take();
  // The saved state opens with a fixed eight-byte header; the cases below show that bytes 0 and 8
  // are checked as versions and byte 4 as the state kind.
  EXPECT_EQ(std::vector<std::uint8_t>(saved.begin(), saved.begin() + 8),
            (std::vector<std::uint8_t>{0x2E, 1, 0, 0, 4, 0, 0, 0}));

  RawAnalyzer restored;
  ASSERT_TRUE(restored.open(area.info->CreateSource(), true, nullptr));
  ArchiveReader in(saved);
  ASSERT_EQ(restored.loadState(in, area.context), rc::Ok);
  // Loading must read the state to its last byte, and saving it again gives the same bytes.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_TRUE(restored.clusterMarks()->test(10));
  ArchiveWriter again;
  restored.saveState(again);
  EXPECT_EQ(again.bytes(), saved);
  // The restored counter continues the naming, so the next ZIP found is numbered 0002.
  ASSERT_EQ(restored.foundByType()->addFoundFile(library, NamingSignatureLibrary::kZip, runs, 10, area.context, kTreeLast), rc::Ok);
  EXPECT_EQ(area.folders.find(FoundByTypeCollection::groupFolderMapId(NamingSignatureLibrary::kArchives))->files().back().name,
            "ArchiveZIP_0002.zip");

  struct Case {
    std::size_t at;
    std::uint8_t value;
    ResultCode expected;
  } cases[] = {{0, 0x2D, rc::UnsupportedVersion}, {4, 2, kWrongStateKind}, {8, 0x2D, rc::UnsupportedVersion}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = saved;
    bytes[c.at] = c.value;
    ArchiveReader bad(bytes);
    EXPECT_EQ(restored.loadState(bad, area.context), c.expected) << c.at;
  }
  // A state one byte short is an archive format error, not a version error.
  ArchiveReader cut(saved.data(), saved.size() - 1);
  EXPECT_EQ(restored.loadState(cut, area.context), rc::ArchiveFormat);
}

TEST_F(RawAnalyzerTest, OnlyFoundFilesHaveContent) {
  RawArea area(rawVolume(64, 8));
  ASSERT_TRUE(area.opened);
  RunList runs;
  // With 8 sectors per cluster, sectors 16 and 8 start clusters 2 and 1; the stream reads them in
  // the order added.
  runs.add(16, 16);  // cluster 2
  runs.add(8, 8);    // cluster 1
  const DataLocation found(std::make_unique<RunList>(runs));
  std::unique_ptr<FileReader> reader = area.analyser.openStream(found, 600, "", nullptr);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->size(), 600u);
  std::uint8_t bytes[700] = {};
  // A read longer than the size stops at 600 bytes, and reading from the end returns nothing.
  ASSERT_EQ(reader->read(0, sizeof bytes, bytes), 600u);
  // Each sector read here starts with its cluster's number, so the values show the run order.
  EXPECT_EQ(le32(bytes), 2u);
  EXPECT_EQ(le32(bytes + 512), 1u);
  EXPECT_EQ(reader->read(600, 10, bytes), 0u);

  // A location that is not a run list cannot be opened or recovered, and its chance is ChanceNone;
  // a run list or an empty location gets ChanceFair.
  const DataLocation other(AnalyserLocation0, 16);
  EXPECT_FALSE(area.analyser.openStream(other, 600, "", nullptr));
  EXPECT_FALSE(area.analyser.recoverFile(other, 600, "/nonexistent/out", false, nullptr, nullptr));
  EXPECT_EQ(area.analyser.chance(found, 600, nullptr), ChanceFair);
  EXPECT_EQ(area.analyser.chance(DataLocation(), 0, nullptr), ChanceFair);
  EXPECT_EQ(area.analyser.chance(other, 600, nullptr), ChanceNone);
}

}  // namespace
}  // namespace bravik::test
