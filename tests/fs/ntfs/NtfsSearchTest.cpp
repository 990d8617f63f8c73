// The extended search for records outside the $MFT, and the recognition of the $MFT's own
// record by the partition search.
#include <gtest/gtest.h>

#include <algorithm>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/fs/ntfs/AnalysedTree.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"

namespace bravik {
namespace {

using namespace ntfs;
using test::encodeRuns;
using test::NtfsVolumeBuilder;
using test::RecordBuilder;

std::vector<std::uint8_t> file(std::uint64_t parent, const std::u16string& name) {
  return RecordBuilder(1).fileName(parent, name).resident(0x80, u"", {'x'}).build();
}

TEST(NtfsSearch, ContinuationStopsAtTheFirstPieceWithoutRecords) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume(4096);  // pieces of 1024 clusters from the $MFT's start
  volume.record(30, file(5, u"live.txt"));
  volume.cluster(90, file(5, u"found.txt"));
  volume.cluster(95, file(60, u"child.txt"));
  volume.cluster(2500, file(5, u"far.txt"));
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  ASSERT_EQ(v->analyser->analyse(a.context), rc::Ok);
  auto entries = a.entries();
  EXPECT_EQ(entries.at("./live.txt"), false) << "records inside the $MFT are not found again";
  EXPECT_EQ(entries.at("./found.txt"), true) << "found records are listed as deleted";
  EXPECT_EQ(entries.count("$$folder_536870972/child.txt"), 1u)
      << "parents of found records carry the found-record bit";
  EXPECT_EQ(entries.count("./far.txt"), 0u) << "the piece before it held no record";
  const std::vector<std::string> lines = a.report.lines();
  const std::string finished = resourceText(TextId::AnalysisFinished);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(finished) == 0; }),
            1)
      << "the continuation does not repeat the analysis' last line";

  ASSERT_EQ(v->analyser->deepAnalyse(false, a.context), rc::Ok);
  entries = a.entries();
  EXPECT_EQ(entries.count("./far.txt"), 1u);
  Ref<FolderItem> root = a.folders.find(5);
  ASSERT_TRUE(root);
  int found = 0;
  for (const FileItem& f : root->files()) found += f.name == "found.txt";
  EXPECT_EQ(found, 1) << "clusters scanned before are not searched again";
  ASSERT_EQ(v->analyser->deepAnalyse(false, a.context), rc::Ok);
  EXPECT_EQ(a.entries(), entries);
}

TEST(NtfsSearch, FullyUsedPiecesAreSkippedUnlessAPartitionIsScannedWhole) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume(4096);
  volume.cluster(90, file(5, u"near.txt"));
  volume.cluster(1500, file(5, u"used.txt"));
  volume.used(1040, 1024);  // the second piece is in use throughout
  struct Case {
    const char* what;
    SourceKind kind;
    bool fullAnalysing;
    bool found;
  } cases[] = {
      {"a volume: used pieces are skipped", SourceKind::Image, true, false},
      {"a partition scanned whole", SourceKind::Partition, true, true},
      {"a partition, used clusters left out", SourceKind::Partition, false, false},
  };
  for (const auto& c : cases) {
    auto v = test::openVolume(volume.bytes(), c.kind);
    ASSERT_TRUE(v);
    AnalysisOptions options;
    options.fullAnalysing = c.fullAnalysing;
    v->analyser->setOptions(options);
    ASSERT_TRUE(v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr));
    test::AnalysedTree a;
    ASSERT_EQ(v->analyser->deepAnalyse(false, a.context), rc::Ok) << c.what;
    const auto entries = a.entries();
    EXPECT_EQ(entries.count("$$folder_5/near.txt") + entries.count("./near.txt"), 1u) << c.what;
    EXPECT_EQ(entries.count("$$folder_5/used.txt") + entries.count("./used.txt"), c.found ? 1u : 0u) << c.what;
  }
}

TEST(NtfsSearch, RecognisesTheMftRecordAndWhatItTells) {
  NtfsVolumeBuilder volume;
  const auto& bytes = volume.bytes();
  const std::uint8_t* record = bytes.data() + NtfsVolumeBuilder::kMftCluster * NtfsVolumeBuilder::kClusterSize;
  const MftRecordClues clues = recognizeMftRecord(record, 1024, 512);
  EXPECT_TRUE(clues.recognised);
  EXPECT_EQ(clues.sectorSize, 512u);
  EXPECT_EQ(clues.clusterSize, 1024u);
  EXPECT_EQ(clues.mftLcn, NtfsVolumeBuilder::kMftCluster);
  EXPECT_EQ(recognizeMftRecord(record, 1024, 4096).sectorSize, 0u) << "not a multiple of the disk's";
  const std::uint8_t* bitmap = record + 6 * 1024;
  EXPECT_FALSE(recognizeMftRecord(bitmap, 1024, 512).recognised);
  EXPECT_FALSE(recognizeMftRecord(record, 41, 512).recognised);
  EXPECT_FALSE(recognizeMftRecord(record, 100, 512).recognised) << "the name lies past the buffer";
}

}  // namespace
}  // namespace bravik
