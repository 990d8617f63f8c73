// The extended search for records outside the $MFT and the clusters it hands the signature
// search, and the recognition of the $MFT's own record by the partition search.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/fs/ntfs/AnalysedTree.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"
#include "tests/support/NamingSignatureLibrary.h"

namespace bravik {
namespace {

using namespace ntfs;
using test::encodeRuns;
using test::NtfsVolumeBuilder;
using test::RecordBuilder;

// Builds a record with flags 1 whose file name hangs under parent and whose unnamed resident 0x80
// attribute holds the single byte 'x'. The record size is RecordBuilder's default.
std::vector<std::uint8_t> file(std::uint64_t parent, const std::u16string& name) {
  return RecordBuilder(1).fileName(parent, name).resident(0x80, u"", {'x'}).build();
}

// analyse reads live.txt from the $MFT. Its continuation then scans clusters past the $MFT piece
// by piece: 90 and 95 share the first piece, and no record lies between them and 2500. So the
// continuation stops before far.txt, and only deepAnalyse reaches it.
TEST(NtfsSearch, ContinuationStopsAtTheFirstPieceWithoutRecords) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume(4096);  // pieces of 1024 clusters from the $MFT's start
  volume.record(30, file(5, u"live.txt"));
  volume.cluster(90, file(5, u"found.txt"));
  // Parent 60 has no record, so the folder made for it is named 60 | 0x20000000 = 536870972, as
  // the check below expects.
  volume.cluster(95, file(60, u"child.txt"));
  volume.cluster(2500, file(5, u"far.txt"));
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  ASSERT_EQ(v->analyser->analyse(a.context), rc::Ok);
  auto entries = a.entries();
  // entries maps each listed path to whether it is shown as deleted.
  EXPECT_EQ(entries.at("./live.txt"), false) << "records inside the $MFT are not found again";
  EXPECT_EQ(entries.at("./found.txt"), true) << "found records are listed as deleted";
  EXPECT_EQ(entries.count("$$folder_536870972/child.txt"), 1u)
      << "parents of found records carry the found-record bit";
  EXPECT_EQ(entries.count("./far.txt"), 0u) << "the piece before it held no record";
  const std::vector<std::string> lines = a.report.lines();
  const std::string finished = resourceText(TextId::AnalysisFinished);
  // Counts lines that begin with the finished text, so the text must head exactly one line after
  // analyse and its continuation.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(finished) == 0; }),
            1)
      << "the continuation does not repeat the analysis' last line";

  // deepAnalyse searches past the empty piece over the same context. A second call must add
  // nothing, which the final equality checks.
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

// used(1040, 1024) covers clusters 1040 to 2063, so used.txt at 1500 sits in a piece that is in
// use throughout. Only a partition with fullAnalysing set has that piece scanned.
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
    // The map is read from the $Bitmap record in $MFT slot 6, whose single run the builder points
    // at kBitmapCluster.
    ASSERT_TRUE(v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr));
    test::AnalysedTree a;
    ASSERT_EQ(v->analyser->deepAnalyse(false, a.context), rc::Ok) << c.what;
    const auto entries = a.entries();
    // A found file may land under the root's folder or at the top, so either path counts. The sum
    // is 1 only when it is found exactly once.
    EXPECT_EQ(entries.count("$$folder_5/near.txt") + entries.count("./near.txt"), 1u) << c.what;
    EXPECT_EQ(entries.count("$$folder_5/used.txt") + entries.count("./used.txt"), c.found ? 1u : 0u) << c.what;
  }
}

// Unlike the prefix match on the finished line, this text may appear anywhere in a line.
std::size_t libraryWarnings(const OperationReport& report) {
  const std::string missing = resourceText(TextId::NoSignatureLibrary);
  const std::vector<std::string> lines = report.lines();
  return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
    return l.find(missing) != std::string::npos;
  }));
}

// The explicit deep analysis hands each cluster to the signature search once, by its number and
// first sector: on a volume only the free ones, on a partition scanned whole every one, and
// never a cluster marked already. The continuation after the analysis does not search.
TEST(NtfsSearch, SignatureSearchGetsEachFreeUnmarkedClusterOnce) {
  ASSERT_TRUE(resources().load());
  // 3000 clusters need 375 bitmap bytes, exactly 3000 bits, so no clusters past the end get marked
  // used.
  NtfsVolumeBuilder volume(3000);  // three pieces of 1024 clusters
  volume.used(1040, 1024);         // the second piece in use throughout
  // Clusters 2500 to 2509 are in use, while their neighbours such as 2300 stay free.
  volume.used(2500, 10);
  // kMarked is free in the bitmap, so only the mark set on it below keeps it out of the search.
  constexpr std::uint32_t kMarked = 2200;  // free
  struct Case {
    const char* what;
    SourceKind kind;
    bool everyCluster;
  } cases[] = {
      {"a volume: free clusters only", SourceKind::Image, false},
      {"a partition scanned whole: every cluster", SourceKind::Partition, true},
  };
  for (const auto& c : cases) {
    test::NamingSignatureLibrary library;
    auto v = test::openVolume(volume.bytes(), c.kind);
    ASSERT_TRUE(v);
    test::AnalysedTree a;
    ASSERT_EQ(v->analyser->analyse(a.context), rc::Ok) << c.what;
    // analyse alone runs just the continuation, which must leave the signature library untouched.
    EXPECT_EQ(library.searches, 0) << c.what << ": the continuation does not search";
    EXPECT_TRUE(library.examined.empty()) << c.what;
    ASSERT_TRUE(v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr)) << c.what;
    // The mark is set after the free-space map is built and before deepAnalyse.
    v->analyser->clusterMarks()->set(kMarked);

    ASSERT_EQ(v->analyser->deepAnalyse(false, a.context), rc::Ok) << c.what;
    EXPECT_EQ(library.searches, 1) << c.what;
    Ref<FolderItem> root = a.folders.find(5);
    ASSERT_TRUE(root);
    EXPECT_EQ(library.lastAnchor, root->singleItem()) << c.what << ": found files follow the root";
    std::set<std::uint32_t> seen;
    for (const auto& e : library.examined) {
      EXPECT_TRUE(seen.insert(e.markKey).second) << c.what << ": cluster " << e.markKey << " twice";
      // The expectation assumes two sectors per cluster: cluster 2300 starts at sector 4600.
      EXPECT_EQ(e.firstSector, e.markKey * 2ull) << c.what;
      EXPECT_EQ(e.size, NtfsVolumeBuilder::kClusterSize) << c.what;
    }
    ntfs::FreeSpaceMap& map = *v->analyser->freeSpaceMap();
    std::set<std::uint32_t> wanted;
    const ClusterMarks& marks = *v->analyser->clusterMarks();
    // Rebuilds the expected set independently: every unmarked cluster, restricted to free ones
    // unless the case scans every cluster. The two set differences name clusters skipped and
    // clusters searched that should not be.
    const std::uint64_t total = v->analyser->totalSectors() / v->analyser->sectorsPerCluster();
    for (std::uint32_t cluster = 0; cluster < total; ++cluster)
      if (!marks.test(cluster) && (c.everyCluster || map.isFree(cluster))) wanted.insert(cluster);
    std::vector<std::uint32_t> missing, extra;
    std::set_difference(wanted.begin(), wanted.end(), seen.begin(), seen.end(), std::back_inserter(missing));
    std::set_difference(seen.begin(), seen.end(), wanted.begin(), wanted.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << c.what << ": " << missing.size() << " missing";
    EXPECT_TRUE(extra.empty()) << c.what << ": " << extra.size() << " too many";
    EXPECT_EQ(seen.count(kMarked), 0u) << c.what;
    // 1500 lies in the fully used piece and 2505 in the used run, so each is searched only when
    // every cluster is.
    EXPECT_EQ(seen.count(1500), c.everyCluster ? 1u : 0u) << c.what;
    EXPECT_EQ(seen.count(2505), c.everyCluster ? 1u : 0u) << c.what;
    // 2300 is free and unmarked, so both cases search it.
    EXPECT_EQ(seen.count(2300), 1u) << c.what;
    EXPECT_EQ(libraryWarnings(a.report), 0u) << c.what;
  }
}

// Without the library the deep analysis says so once and still looks for records; with every
// type excluded it searches nothing and says nothing.
TEST(NtfsSearch, SignatureSearchOffWithoutTheLibraryOrWithEveryTypeExcluded) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume(2048);
  volume.cluster(1500, file(5, u"far.txt"));
  for (const bool bound : {false, true}) {
    test::NamingSignatureLibrary library;
    library.bound = bound;
    // Every type is excluded in both rounds, so nothing is examined. Only the unbound round warns.
    library.everyTypeExcluded = true;
    auto v = test::openVolume(volume.bytes());
    ASSERT_TRUE(v);
    test::AnalysedTree a;
    ASSERT_EQ(v->analyser->deepAnalyse(false, a.context), rc::Ok);
    EXPECT_EQ(libraryWarnings(a.report), bound ? 0u : 1u);
    EXPECT_TRUE(library.examined.empty());
    const auto entries = a.entries();
    // far.txt at 1500 is found by the record search whether or not the signature search runs.
    EXPECT_EQ(entries.count("$$folder_5/far.txt") + entries.count("./far.txt"), 1u) << bound;
  }
}

TEST(NtfsSearch, RecognisesTheMftRecordAndWhatItTells) {
  NtfsVolumeBuilder volume;
  const auto& bytes = volume.bytes();
  // Slot 0 of the $MFT holds the $MFT's own record.
  const std::uint8_t* record = bytes.data() + NtfsVolumeBuilder::kMftCluster * NtfsVolumeBuilder::kClusterSize;
  const MftRecordClues clues = recognizeMftRecord(record, 1024, 512);
  EXPECT_TRUE(clues.recognised);
  EXPECT_EQ(clues.sectorSize, 512u);
  EXPECT_EQ(clues.clusterSize, 1024u);
  // This matches the LCN the builder wrote into the $MFT's data run.
  EXPECT_EQ(clues.mftLcn, NtfsVolumeBuilder::kMftCluster);
  // The record's 512-byte sector is not a multiple of a 4096-byte disk sector, so no sector size
  // is reported.
  EXPECT_EQ(recognizeMftRecord(record, 1024, 4096).sectorSize, 0u) << "not a multiple of the disk's";
  // Six 1024-byte steps on lands on the $Bitmap's record, a well-formed record that is not the
  // $MFT's.
  const std::uint8_t* bitmap = record + 6 * 1024;
  EXPECT_FALSE(recognizeMftRecord(bitmap, 1024, 512).recognised);
  // 41 bytes are too few to recognise the record.
  EXPECT_FALSE(recognizeMftRecord(record, 41, 512).recognised);
  EXPECT_FALSE(recognizeMftRecord(record, 100, 512).recognised) << "the name lies past the buffer";
}

}  // namespace
}  // namespace bravik
