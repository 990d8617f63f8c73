// The $MFT walk and the record-to-tree rule on a hand-built volume.
#include <gtest/gtest.h>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "tests/fs/ntfs/AnalysedTree.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"

namespace bravik {
namespace {

using namespace ntfs;
using test::encodeRuns;
using test::listEntry;
using test::NtfsVolumeBuilder;
using test::RecordBuilder;

// Record header flag values as the builder takes them: 3 is the in-use bit plus the directory bit,
// 0 marks a deleted record, and record 41 below uses 2, the directory bit without in-use.
constexpr std::uint16_t kInUse = 1, kDirectory = 3, kDeleted = 0;

// An in-use file record under `parent` with fixed $STANDARD_INFORMATION times and a one-byte
// resident unnamed stream of type 0x80, so the file has data without any clusters.
std::vector<std::uint8_t> file(std::uint64_t parent, const std::u16string& name, std::uint16_t flags = kInUse) {
  return RecordBuilder(flags).standardInformation(11, 12).fileName(parent, name).resident(0x80, u"", {'d'}).build();
}

NtfsVolumeBuilder walkVolume() {
  NtfsVolumeBuilder v;
  // Names parent 40, a slot written later, so the walk must hold a.txt until "docs" turns up; the
  // expected listing puts it at ./docs/a.txt.
  v.record(20, file(40, u"a.txt"));
  // Two names, a namespace-2 short name and a default long one; only "Long name.txt" appears in
  // the expected listing.
  v.record(21, RecordBuilder().fileName(5, u"LONGNA~1.TXT", false, 2).fileName(5, u"Long name.txt").build());
  // Under the root, "$MFTMirr" is listed in the metafiles folder, while "$mft" in lower case stays
  // under "." (see the expected map).
  v.record(22, file(5, u"$MFTMirr"));
  v.record(23, file(5, u"$mft"));
  // A deleted record whose 20 clusters start at LCN 300; it is listed as deleted, and cluster 300
  // must stay unmarked.
  v.record(24, RecordBuilder(kDeleted).fileName(5, u"gone.txt").nonResident(0x80, u"", 0, 19, encodeRuns({{20, 300}}), 20 * 1024, 20 * 1024).build());
  // Record 25 keeps its $STANDARD_INFORMATION itself and finds its name through an attribute list
  // entry pointing at record 26, whose base reference points back to 25.
  std::vector<std::uint8_t> list = listEntry(0x10, 0, 25);
  const auto name = listEntry(0x30, 0, 26);
  list.insert(list.end(), name.begin(), name.end());
  v.record(25, RecordBuilder().standardInformation(1, 2).resident(0x20, u"", list).build());
  v.record(26, RecordBuilder().fileName(5, u"far.txt").baseReference(25).build());
  v.record(27, RecordBuilder().fileName(5, u"empty.txt").build());
  // One cluster at LCN 400 with 1024 bytes allocated but a data size of 1000; the test checks that
  // the size comes from the data size.
  v.record(28, RecordBuilder().fileName(5, u"data.bin").nonResident(0x80, u"", 0, 0, encodeRuns({{1, 400}}), 1024, 1000).build());
  // Extra name flags 0x40: the expected listing has no hidden.txt.
  v.record(29, RecordBuilder().fileName(5, u"hidden.txt", false, 1, 0x40).build());
  // A colon, a control character and a pipe are kept in the listed name as they stand.
  v.record(30, file(5, u"a:\x01" u"b|.txt"));
  // A lone high surrogate cannot become UTF-8, so the expected name carries U+FFFD (EF BF BD) in
  // its place.
  v.record(31, file(5, u"bad\xD800" u"x.txt"));
  v.record(40, RecordBuilder(kDirectory).fileName(5, u"docs", true).build());
  // Flags 2 make "old" a deleted folder, yet its child in slot 42 is in use and listed as not
  // deleted.
  v.record(41, RecordBuilder(2).fileName(5, u"old", true).build());
  v.record(42, file(41, u"x.txt"));
  // Only cluster 400, the first cluster of data.bin, is marked in the $Bitmap.
  v.used(400, 1);
  return v;
}

TEST(NtfsWalk, ListsTheTreeAsTheRecordsDescribeIt) {
  ASSERT_TRUE(resources().load());
  auto v = test::openVolume(walkVolume().bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  EXPECT_EQ(v->analyser->analyse(a.context), rc::Ok);
  // The metafiles folder and the folder named by resource 61367 are top-level items, so their
  // paths have no "./" prefix.
  const std::string meta = resourceText(61296) + "/";
  const std::string bin = resourceText(61367) + "/";
  const std::map<std::string, bool> expected = {
      {"./", false},
      {"./docs/", false},
      {"./docs/a.txt", false},
      {"./Long name.txt", false},
      {"./$mft", false},
      {"./gone.txt", true},
      {"./far.txt", false},
      {"./empty.txt", false},
      {"./data.bin", false},
      {"./a:\x01" "b|.txt", false},
      {"./bad\xEF\xBF\xBDx.txt", false},
      {"./old/", true},
      {"./old/x.txt", false},
      {meta, false},
      {meta + "$MFT", false},
      {meta + "$Bitmap", false},
      {meta + "$MFTMirr", false},
      {bin, false},
  };
  EXPECT_EQ(a.entries(), expected);
  EXPECT_TRUE(v->analyser->clusterMarks()->test(400)) << "an existing file's first cluster";
  EXPECT_FALSE(v->analyser->clusterMarks()->test(300)) << "deleted files set no mark";
  // Every one of the 64 $MFT slots is visited, including empty and deleted ones.
  EXPECT_EQ(v->analyser->recordsProcessed(), NtfsVolumeBuilder::kMftRecords);
  EXPECT_EQ(a.report.problemCount(), 1) << "only that no signature library is bound: " << a.report.text();
  const FileItem* data = a.file("./data.bin");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->size, 1000u);
  // A listed file's location is the byte offset of its record, here slot 28, tagged with the first
  // analyser location kind.
  EXPECT_EQ(data->location.kind(), AnalyserLocation1);
  EXPECT_EQ(data->location.value(), static_cast<std::int64_t>(test::slotOffset(28)));
  EXPECT_EQ(data->id, MftWalkState::kFirstFileId + 9) << "the tenth file listed";
  const FileItem* gone = a.file("./gone.txt");
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->creation, 0x01D0000000000001ull) << "no $STANDARD_INFORMATION: the name's times";
  int image = 0, selected = 0;
  Ref<FolderItem> root = a.folders.find(5);
  ASSERT_TRUE(root);
  ASSERT_TRUE(a.tree.itemImages(root->singleItem(), image, selected));
  EXPECT_EQ(image, ImageMarkedFolder) << "the root leads to deleted entries";
  // After the walk the root folder is both selected and expanded.
  EXPECT_EQ(a.tree.selected(), root->singleItem());
  EXPECT_TRUE(a.tree.isExpanded(root->singleItem()));
}

// Progress as the walk reports it; optionally asks to stop at the first status text.
struct Progress : ProgressSink {
  // When set, the first status text raises this flag, so the walk sees a stop request while it is
  // still running.
  std::atomic<bool>* cancelOnStatus = nullptr;
  std::vector<std::uint32_t> ranges;
  std::vector<std::uint32_t> positions;
  std::vector<std::string> statuses;
  void setRange(std::uint32_t maximum) override { ranges.push_back(maximum); }
  void setPosition(std::uint32_t position) override { positions.push_back(position); }
  void setStatusText(const std::string& text) override {
    statuses.push_back(text);
    if (cancelOnStatus) *cancelOnStatus = true;
  }
};

TEST(NtfsWalk, ReportsProgressAndStopsWhenAsked) {
  ASSERT_TRUE(resources().load());
  auto v = test::openVolume(walkVolume().bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  Progress progress;
  a.context.progress = &progress;
  a.context.status = &progress;
  ASSERT_EQ(v->analyser->analyse(a.context), rc::Ok);
  // The first range is the $MFT's size in bytes, 64 × 1024 = 65536; the second, 2047, is one below
  // the builder's default of 2048 clusters.
  const std::vector<std::uint32_t> ranges = {NtfsVolumeBuilder::kMftRecords * 1024, 2047};
  EXPECT_EQ(progress.ranges, ranges) << "the walk over the $MFT's bytes, then the search over clusters";
  ASSERT_FALSE(progress.statuses.empty());
  EXPECT_EQ(progress.statuses[0], formatText(resourceText(61312), {0u}));
  // The last position reported is 0.
  EXPECT_EQ(progress.positions.back(), 0u) << "the bar is reset at the end";

  // The same analyser is run a second time, now with only a status sink and a cancel flag that the
  // first status text sets.
  std::atomic<bool> cancel{false};
  test::AnalysedTree stopped;
  Progress stopper;
  stopper.cancelOnStatus = &cancel;
  stopped.context.status = &stopper;
  stopped.context.cancel = &cancel;
  EXPECT_EQ(v->analyser->analyse(stopped.context), rc::Ok);
  const auto entries = stopped.entries();
  EXPECT_EQ(entries.count(resourceText(61367) + "/"), 0u) << "no recycle-bin folder after a stop";
  EXPECT_EQ(entries.count("./docs/a.txt"), 0u);
  // recordsProcessed reports the second run alone: one record, not the 64 of the first run.
  EXPECT_EQ(v->analyser->recordsProcessed(), 1u) << "the walk ends at the next slot";
}

TEST(NtfsWalk, ChildrenWaitInAPlaceholderUntilTheirFolderTurnsUp) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // Parent 7000 is beyond the 64 slots, so early.txt can only be placed under a placeholder for
  // that number.
  volume.record(20, file(7000, u"early.txt"));
  volume.record(21, RecordBuilder(kDirectory).fileName(5, u"later", true).build());
  volume.record(22, file(5, u"root.txt"));
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  // Loads the record in `slot` straight from the $MFT and places it under the number `id`, which
  // need not match the slot; this is how slot 21 stands in for record 7000.
  auto process = [&](std::uint64_t slot, std::uint32_t id) {
    FileRecord record(*v->analyser);
    std::uint64_t next = 0;
    ASSERT_EQ(record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(slot), next, nullptr), rc::Ok);
    v->analyser->walk(a.context).placeRecord(record, id, nullptr, false, 0);
  };
  // The root record comes first so that "." exists before any child is placed.
  process(5, 5);
  process(20, 20);
  EXPECT_EQ(a.entries().count("$$folder_7000/early.txt"), 1u);
  EXPECT_TRUE(a.entries().at("$$folder_7000/")) << "a placeholder shows as deleted";
  // Placing folder 7000 moves early.txt out of the placeholder, removes "$$folder_7000/" and lists
  // "later" as not deleted.
  process(21, 7000);  // the directory record numbered 7000
  const auto entries = a.entries();
  EXPECT_EQ(entries.count("./later/early.txt"), 1u);
  EXPECT_EQ(entries.count("$$folder_7000/"), 0u);
  EXPECT_FALSE(entries.at("./later/"));
  // The same directory again under the same name is not shown twice; under another name it is.
  process(21, 7000);
  EXPECT_EQ(a.entries().size(), entries.size());
  Ref<FolderItem> later = a.folders.find(7000);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->boundItems().size(), 1u);
  EXPECT_EQ(later->location.kind(), AnalyserLocation0) << "a resolved placeholder";
}

TEST(NtfsWalk, AnMftInPartsFindsItsLaterExtensionsThroughTheEarlierOnes) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // Records are one cluster each, so slot n is VCN n: part 1 (VCN 0-31) at cluster 16 is in
  // record 0, part 2 (VCN 32-47) at cluster 200 in record 20, part 3 (VCN 48-63) at cluster 300
  // in record 40, which itself lies in part 2.
  std::vector<std::uint8_t> list;
  // The attribute list names $STANDARD_INFORMATION, the name and data part 1 in record 0, data
  // part 2 (from VCN 32) in record 20 and data part 3 (from VCN 48) in record 40.
  for (const auto& e : {listEntry(0x10, 0, 0), listEntry(0x30, 0, 0), listEntry(0x80, 0, 0),
                        listEntry(0x80, 32, 20), listEntry(0x80, 48, 40)})
    list.insert(list.end(), e.begin(), e.end());
  // A data size of 64 × 1024 bytes makes 64 records; the runs held by record 0 cover only VCN
  // 0-31.
  volume.record(0, RecordBuilder()
                       .standardInformation(1, 2)
                       .resident(0x20, u"", list)
                       .fileName(5, u"$MFT")
                       .nonResident(0x80, u"", 0, 31, encodeRuns({{32, 16}}), 64 * 1024, 64 * 1024)
                       .build());
  auto slot = [&](std::uint64_t n, const std::vector<std::uint8_t>& bytes) {
    // Maps a slot to the cluster holding it under that layout: slot 45 goes to 200 + 13 = 213,
    // slot 50 to 300 + 2 = 302.
    const std::uint64_t lcn = n < 32 ? 16 + n : (n < 48 ? 200 + (n - 32) : 300 + (n - 48));
    volume.cluster(lcn, bytes);
  };
  // Extension records carry only their VCN range and runs, with sizes 0, and point back to base
  // record 0.
  slot(20, RecordBuilder().nonResident(0x80, u"", 32, 47, encodeRuns({{16, 200}}), 0, 0).baseReference(0).build());
  slot(40, RecordBuilder().nonResident(0x80, u"", 48, 63, encodeRuns({{16, 300}}), 0, 0).baseReference(0).build());
  slot(45, file(5, u"second.txt"));
  // Slot 50 lies in part 3, which can be read only once record 40, itself in part 2, has been
  // read.
  slot(50, file(5, u"third.txt"));
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  EXPECT_EQ(v->analyser->analyse(a.context), rc::Ok);
  const auto entries = a.entries();
  EXPECT_EQ(entries.count("./second.txt"), 1u);
  EXPECT_EQ(entries.count("./third.txt"), 1u);
  EXPECT_EQ(v->analyser->recordsProcessed(), 64u);
}

// Each extra run has delta 0, so it starts again at cluster 16: four passes of 64 clusters over
// the same records, against a declared size of 1 TiB.
TEST(NtfsWalk, AnMftWhoseRunsLoopEndsWithinTheVolume) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // 64 clusters of records, then the same 64 again and again, with a size of 1 TiB.
  volume.record(0, RecordBuilder()
                       .fileName(5, u"$MFT")
                       .nonResident(0x80, u"", 0, 255, encodeRuns({{64, 16}, {64, 0}, {64, 0}, {64, 0}}), 1ull << 40, 1ull << 40)
                       .build());
  volume.record(20, file(5, u"a.txt"));
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::AnalysedTree a;
  // The walk reads through all four runs, then fails with kMftUnreadable when it reaches past
  // them.
  EXPECT_EQ(v->analyser->analyse(a.context), kMftUnreadable) << "the walk reads past the runs and stops";
  EXPECT_EQ(a.report.problemCount(), 2) << "the record error and the missing signature library: " << a.report.text();
  EXPECT_NE(a.report.text().find(resourceText(TextId::ErrorPrefix)), std::string::npos)
      << "an error on a volume";
  // The same bytes opened as a partition found on a disk turn that error into a warning.
  auto onDisk = test::openVolume(volume.bytes(), SourceKind::Partition);
  ASSERT_TRUE(onDisk);
  test::AnalysedTree b;
  onDisk->analyser->analyse(b.context);
  EXPECT_NE(b.report.text().find(resourceText(TextId::WarningPrefix)), std::string::npos)
      << "a warning on a partition found on a disk, whose end may be guessed";
  // 4 runs × 64 records = 256 records processed.
  EXPECT_EQ(v->analyser->recordsProcessed(), 256u);
  Ref<FolderItem> root = a.folders.find(5);
  ASSERT_TRUE(root);
  // Slot 20 lies in every run, so a.txt is listed four times, once per pass.
  EXPECT_EQ(root->files().size(), 4u) << "each pass over the same records lists them again";
}

}  // namespace
}  // namespace bravik
