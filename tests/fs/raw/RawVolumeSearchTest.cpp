// The deep analysis of a raw area: which clusters reach the signature search, in what order, and
// when it stops.
#include <gtest/gtest.h>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/fs/raw/RawTestVolume.h"
#include "tests/support/NamingSignatureLibrary.h"

namespace bravik::test {
namespace {

// A progress bar that keeps what it was told.
struct RecordedProgress final : ProgressSink {
  // Keeps only the last range it was given; a test compares it with the cluster count.
  void setRange(std::uint32_t value) override { range = value; }
  // Appends every position in call order, so a test checks both how many updates came and their
  // values.
  void setPosition(std::uint32_t value) override { positions.push_back(value); }
  void setStatusText(const std::string&) override {}
  std::uint32_t range = 0;
  std::vector<std::uint32_t> positions;
};

class RawVolumeSearchTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }

  // Lists the cluster number of each entry the library examined, in the order it saw them; tests
  // compare this with an ordered list.
  std::vector<std::uint32_t> examinedClusters() const {
    std::vector<std::uint32_t> clusters;
    for (const auto& e : library_.examined) clusters.push_back(e.markKey);
    return clusters;
  }
  // True when the whole resource text for `textId` appears anywhere in the report.
  bool reported(const OperationReport& report, std::uint32_t textId) const {
    return report.text().find(resourceText(textId)) != std::string::npos;
  }

  NamingSignatureLibrary library_;
};

// 200 clusters of two sectors: reads of 64 clusters (64 KiB) from cluster 1.
TEST_F(RawVolumeSearchTest, EveryClusterButTheFirstAndTheMarkedOnesIsExamined) {
  // 400 sectors: cluster c starts at sector 2c and its first word holds c, except cluster 0, which
  // holds the boot sector.
  RawArea area(rawVolume(200, 2));
  ASSERT_TRUE(area.opened);
  // Sector 7 is the second sector of cluster 3. Cluster 3 is still expected with first word 3,
  // because its first sector, sector 6, reads normally.
  area.info->badSectors = {2 * 3 + 1};  // in cluster 3: the read goes on with zeros
  // 64 ends the first 64-cluster read (1..64) and 65 begins the second, so marks on both sides of
  // a read boundary are skipped. 199 is the last cluster.
  for (std::uint32_t marked : {5u, 64u, 65u, 199u}) area.analyser.clusterMarks()->set(marked);
  RecordedProgress progress;
  area.context.progress = &progress;
  ASSERT_EQ(area.analyser.deepAnalyse(false, area.context), rc::Ok);

  // Expected clusters are 1..198 without 5, 64 and 65; cluster 0 is the boot sector and 199 is
  // marked.
  std::vector<std::uint32_t> expected;
  for (std::uint32_t c = 1; c < 199; ++c)
    if (c != 5 && c != 64 && c != 65) expected.push_back(c);
  EXPECT_EQ(examinedClusters(), expected);
  for (const auto& e : library_.examined) {
    // Two sectors per cluster, so cluster 10 starts at sector 20 and is 2 × 512 = 1024 bytes.
    EXPECT_EQ(e.firstSector, 2u * e.markKey);
    EXPECT_EQ(e.size, 1024u);
    EXPECT_EQ(e.firstWord, e.markKey) << "the bytes of the cluster itself";
  }
  EXPECT_EQ(library_.lastAnchor, kTreeLast);
  // The range counts all 200 clusters, including the boot cluster and the marked ones.
  EXPECT_EQ(progress.range, 200u);
  EXPECT_EQ(progress.positions, (std::vector<std::uint32_t>{0, 0, 0})) << "at the start, before the first read, at the end";
  EXPECT_TRUE(reported(area.report, TextId::AnalysisFinished));
  // The bad sector in cluster 3 adds no problem to the report.
  EXPECT_EQ(area.report.problemCount(), 0);
}

// The stop is raised while cluster 10 is examined. The run still ends with Ok after finishing the
// read that holds it.
TEST_F(RawVolumeSearchTest, AStopIsHonouredAfterTheReadInHand) {
  RawArea area(rawVolume(200, 2));
  ASSERT_TRUE(area.opened);
  library_.onExamine = [&](const NamingSignatureLibrary::Examined& e) {
    if (e.markKey == 10) area.cancel = true;
  };
  ASSERT_EQ(area.analyser.deepAnalyse(false, area.context), rc::Ok);
  ASSERT_FALSE(library_.examined.empty());
  // The first read covers clusters 1..64, so 64 is the last one handed over.
  EXPECT_EQ(library_.examined.back().markKey, 64u) << "the first read's clusters, no more";

  library_.examined.clear();
  // `cancel` is still true, so a second run must examine nothing at all.
  ASSERT_EQ(area.analyser.deepAnalyse(false, area.context), rc::Ok);
  EXPECT_TRUE(library_.examined.empty()) << "stopped before it began";
}

TEST_F(RawVolumeSearchTest, NothingIsReadWithoutALibraryOrAType) {
  RawArea unbound(rawVolume(20, 2));
  // No library is bound, so the run reports exactly one problem and never starts a search.
  library_.bound = false;
  EXPECT_EQ(unbound.analyser.deepAnalyse(false, unbound.context), rc::Ok);
  EXPECT_TRUE(reported(unbound.report, TextId::NoSignatureLibrary));
  EXPECT_EQ(unbound.report.problemCount(), 1);
  EXPECT_EQ(library_.searches, 0);

  RawArea excluded(rawVolume(20, 2));
  library_.bound = true;
  library_.everyTypeExcluded = true;
  EXPECT_EQ(excluded.analyser.deepAnalyse(false, excluded.context), rc::Ok);
  // With every type excluded, the run writes nothing to the report and reads nothing.
  EXPECT_EQ(excluded.report.count(), 0) << "no warning and no end line";
  EXPECT_TRUE(library_.examined.empty());
}

TEST_F(RawVolumeSearchTest, ClustersLargerThanAReadAreReadOneAtATime) {
  // Clusters of 255 sectors, more than 64 KiB: each read takes one.
  Ref<MemoryVolumeInfo> info = rawVolume(4, 255);
  // 255 × 512 = 130560 bytes per cluster, more than one 64 KiB read. Cluster 0 is the boot sector,
  // so only 1, 2 and 3 are expected.
  RawArea area(info);
  ASSERT_TRUE(area.opened);
  EXPECT_EQ(area.analyser.deepAnalyse(false, area.context), rc::Ok);
  EXPECT_EQ(examinedClusters(), (std::vector<std::uint32_t>{1, 2, 3}));
}

}  // namespace
}  // namespace bravik::test
