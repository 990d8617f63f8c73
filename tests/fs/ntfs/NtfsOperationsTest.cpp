// Recovery estimates, recovery with streams, the stream reader, the volume check and the saved
// state, on hand-built volumes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "fs/AnalyzerFactory.h"
#include "base/Endian.h"
#include "tests/fs/ntfs/AnalysedTree.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"
#include "tests/support/Fixtures.h"
#include "tests/support/NamingSignatureLibrary.h"
#include "tests/support/StoppingProgress.h"

namespace bravik {
namespace {

using namespace ntfs;
using test::encodeRuns;
using test::NtfsVolumeBuilder;
using test::RecordBuilder;

// The location of an MFT slot, in the form that recoverFile, chance, openStream and dumpRecord
// take: kind AnalyserLocation1 with the slot's byte offset.
DataLocation inMft(std::uint64_t slot) {
  return DataLocation(AnalyserLocation1, static_cast<std::int64_t>(test::slotOffset(slot)));
}

// Builds a record with RecordBuilder(0), treated as deleted, unlike the RecordBuilder(1) record
// that stands for an existing file below. It is named "f", and its unnamed data spans `clusters`
// clusters of 1024 bytes, with allocated and data size both clusters * 1024.
std::vector<std::uint8_t> deletedWithRuns(const std::vector<test::RunSpec>& runs, std::uint64_t clusters) {
  return RecordBuilder(0).fileName(5, u"f").nonResident(0x80, u"", 0, clusters - 1, encodeRuns(runs), clusters * 1024, clusters * 1024).build();
}

// chance rates a deleted file's data by how many of its clusters the free-space map still shows
// free; without the map it gives ChanceNone.
TEST(NtfsChance, CountsFreeAndUsedClusters) {
  NtfsVolumeBuilder volume;
  volume.record(20, deletedWithRuns({{20, 300}}, 20));
  volume.record(21, deletedWithRuns({{40, 500}}, 40)).used(500, 30);
  volume.record(22, deletedWithRuns({{30, 600}}, 30)).used(600, 20);
  volume.record(23, RecordBuilder(0).fileName(5, u"r").resident(0x80, u"", {1, 2}).build());
  volume.record(24, RecordBuilder(1).fileName(5, u"live").resident(0x80, u"", {1}).build());
  // Slot 25 has 16 sparse clusters (one whole unit) and then 4 used data clusters at 700. Slot 26
  // has one unit with 2 used data clusters at 800 and 14 sparse ones, which makes it a compressed
  // unit.
  volume.record(25, deletedWithRuns({{16, 0, true}, {4, 700}}, 20)).used(700, 4);
  volume.record(26, deletedWithRuns({{2, 800}, {14, 0, true}}, 16)).used(800, 2);
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  EXPECT_EQ(v->analyser->chance(inMft(20), 0, nullptr), ChanceNone) << "no free-space map yet";
  // The map is built from the record in slot 6, and every chance call below reads it.
  ASSERT_TRUE(v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr));
  struct Case {
    const char* what;
    DataLocation location;
    std::int32_t chance;
  } cases[] = {
      {"20 clusters, all free", inMft(20), ChanceGood},
      {"30 used, 10 free", inMft(21), ChancePoor},
      {"20 used, 10 free", inMft(22), ChanceFair},
      {"resident data", inMft(23), ChanceGood},
      {"an existing file", inMft(24), ChanceNone},
      {"a sparse unit counts 16 free against 4 used", inMft(25), ChanceFair},
      {"a compressed unit counts only its data clusters", inMft(26), ChancePoor},
      {"sector runs", DataLocation(SectorRuns, 0), ChanceFair},
      {"a placeholder", DataLocation(), ChanceFair},
      {"an empty slot", inMft(40), ChanceNone},
  };
  // The ratings rest on these counts: 20 of 20 free gives ChanceGood, 10 of 40 free gives
  // ChancePoor, and 10 of 30 free gives ChanceFair. Sparse clusters count as free, while a
  // compressed unit counts only its 2 used data clusters, hence ChancePoor for slot 26. Locations
  // that are not MFT records rate ChanceFair.
  for (const auto& c : cases) EXPECT_EQ(v->analyser->chance(c.location, 0, nullptr), c.chance) << c.what;
}

TEST(NtfsFreeSpace, ClustersPastTheBitmapCountAsUsed) {
  // 2048 clusters give a bitmap of 2048 / 8 = 256 bytes.
  NtfsVolumeBuilder volume(2048);
  volume.used(130, 5);
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  ASSERT_TRUE(v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr));
  FreeSpaceMap& map = *v->analyser->freeSpaceMap();
  EXPECT_EQ(map.bitmapBytes(), 256u);
  // The builder's own clusters, up to 127, read as used; 128 is the first free one.
  EXPECT_FALSE(map.isFree(127));
  EXPECT_TRUE(map.isFree(128));
  EXPECT_FALSE(map.isFree(130));
  EXPECT_FALSE(map.isFree(256 * 8)) << "beyond the bitmap";
  std::uint64_t cluster = 129;
  // nextFree searches after the given cluster: from 129 it passes the used clusters 130-134 and
  // stops at 135.
  ASSERT_TRUE(map.nextFree(cluster));
  EXPECT_EQ(cluster, 135u);
  cluster = 2047;
  EXPECT_FALSE(map.nextFree(cluster)) << "the last cluster has no next";
  // The search does not wrap past UINT64_MAX.
  cluster = UINT64_MAX;
  EXPECT_FALSE(map.nextFree(cluster));
}

class NtfsRecovery : public ::testing::Test {
 protected:
  // Cluster 300 holds 2048 letters 'a' + i % 26, and cluster 310 holds one LZNT1 chunk of
  // "abcabcabcabc". Slot 20 has resident data "hello" and stream "ads" holding "xyz". Slot 21 is
  // "g.bin": a sparse unit, then a compressed unit at 310 (16 KiB + 12 bytes), plus a stream
  // "plain" on clusters 300-301 (1500 bytes). Slot 22 holds only the compressed unit.
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    NtfsVolumeBuilder volume;
    std::vector<std::uint8_t> text(2048);
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<std::uint8_t>('a' + i % 26);
    volume.cluster(300, text);
    volume.cluster(310, {0x05, 0xB0, 0x08, 'a', 'b', 'c', 0x06, 0x20});
    volume.record(20, RecordBuilder()
                          .fileName(5, u"f.txt")
                          .resident(0x80, u"", {'h', 'e', 'l', 'l', 'o'})
                          .resident(0x80, u"ads", {'x', 'y', 'z'})
                          .build());
    volume.record(21, RecordBuilder(0)
                          .fileName(5, u"g.bin")
                          .nonResident(0x80, u"", 0, 31, encodeRuns({{16, 0, true}, {1, 310}, {15, 0, true}}), 32 * 1024, 16 * 1024 + 12)
                          .nonResident(0x80, u"plain", 0, 1, encodeRuns({{2, 300}}), 2048, 1500)
                          .build());
    volume.record(22, RecordBuilder(0).fileName(5, u"z").nonResident(0x80, u"", 0, 15, encodeRuns({{1, 310}, {15, 0, true}}), 16 * 1024, 12).build());
    v_ = test::openVolume(volume.bytes());
    ASSERT_TRUE(v_);
  }
  // Path of an output file inside the test's temporary folder.
  std::string out(const std::string& name) { return (dir_ / name).string(); }
  // The whole content of such a file as a string.
  std::string read(const std::string& name) {
    const auto bytes = test::readFile(dir_ / name);
    return std::string(bytes.begin(), bytes.end());
  }
  std::unique_ptr<test::OpenedVolume> v_;
  test::TempDir dir_;
};

TEST_F(NtfsRecovery, NamedStreamsAreWrittenBesideTheFileOnlyWhenAsked) {
  OperationReport report;
  // With the fourth argument false, named streams are not written. With true, each one goes to
  // "<output>:<stream name>".
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(20), 5, out("one"), false, nullptr, &report));
  EXPECT_EQ(read("one"), "hello");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "one:ads"));
  RecoveryControl job;
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(20), 5, out("two"), true, &job, &report));
  EXPECT_EQ(read("two"), "hello");
  EXPECT_EQ(read("two:ads"), "xyz");
  // Neither call adds any report entry.
  EXPECT_EQ(report.count(), 0) << report.text();
}

TEST_F(NtfsRecovery, AStreamThatCannotBeWrittenKeepsTheFileAndTheHintComesOncePerJob) {
  ASSERT_TRUE(resources().load());
  // A folder where the stream's file would go makes its creation fail, as a target file system
  // without named streams does.
  std::filesystem::create_directory(dir_ / "a:ads");
  std::filesystem::create_directory(dir_ / "b:ads");
  // Both calls share `job`. Text 61232 is counted once per call, while text 61349, the hint, is
  // counted once for the whole job.
  RecoveryControl job;
  OperationReport report;
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(20), 5, out("a"), true, &job, &report));
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(20), 5, out("b"), true, &job, &report));
  EXPECT_EQ(read("a"), "hello");
  EXPECT_EQ(read("b"), "hello");
  auto occurrences = [&report](std::uint32_t id) {
    const std::string text = report.text(), wanted = resourceText(id);
    int count = 0;
    // Searching again from at + 1 counts every start of the text.
    for (auto at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1)) ++count;
    return count;
  };
  EXPECT_EQ(occurrences(61232), 2) << report.text();
  EXPECT_EQ(occurrences(61349), 1) << report.text();
}

TEST_F(NtfsRecovery, SparseAndCompressedUnitsAreWrittenAsTheFileReadsThem) {
  // A size of 0 is passed, yet the output runs to the record's data size of 16 KiB + 12: a
  // zero-filled sparse unit, then the 12 decoded bytes.
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(21), 0, out("g"), true, nullptr, nullptr));
  const std::string g = read("g");
  ASSERT_EQ(g.size(), 16u * 1024 + 12);
  EXPECT_EQ(g.substr(0, 16 * 1024), std::string(16 * 1024, '\0'));
  EXPECT_EQ(g.substr(16 * 1024), "abcabcabcabc");
  // The plain stream's 1500 bytes stop inside cluster 301. Byte 1499 is 'a' + 1499 % 26 = 'a' +
  // 17, which is 'r'.
  const std::string plain = read("g:plain");
  ASSERT_EQ(plain.size(), 1500u);
  EXPECT_EQ(plain.substr(0, 3), "abc");
  EXPECT_EQ(plain[1499], static_cast<char>('a' + 1499 % 26));
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(22), 0, out("z"), false, nullptr, nullptr));
  EXPECT_EQ(read("z"), "abcabcabcabc");
}

TEST_F(NtfsRecovery, FailuresLeaveNoOutputBehind) {
  OperationReport report;
  // Slot 24 was never written.
  EXPECT_FALSE(v_->analyser->recoverFile(inMft(24), 1, out("none"), false, nullptr, &report))
      << "an empty slot";
  // The folder "missing" does not exist under the temporary folder.
  EXPECT_FALSE(v_->analyser->recoverFile(inMft(20), 5, out("missing/x"), false, nullptr, &report));
  // A relative file name of 2048 characters, longer than the 255-byte limit for one name on common
  // file systems.
  EXPECT_FALSE(v_->analyser->recoverFile(inMft(20), 5, std::string(2048, 'p'), false, nullptr, &report));
}

TEST_F(NtfsRecovery, StreamReaderReadsTheChosenStream) {
  // The size argument is the unnamed data's size; the named stream still reads to its own 1500
  // bytes.
  auto reader = v_->analyser->openStream(inMft(21), 16 * 1024 + 12, "plain", nullptr);
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->size(), 1500u) << "a named stream reads to its own size";
  char buffer[8] = {};
  // Byte 1024 is 'a' + 1024 % 26 = 'a' + 10, which is 'k', so the four bytes read "klmn".
  EXPECT_EQ(reader->read(1024, 4, buffer), 4u);
  EXPECT_EQ(std::string(buffer, 4), "klmn");
  EXPECT_EQ(reader->read(1498, 8, buffer), 2u) << "cut at the size";
  EXPECT_EQ(reader->read(1500, 8, buffer), 0u);
  auto unnamed = v_->analyser->openStream(inMft(20), 5, "", nullptr);
  ASSERT_TRUE(unnamed);
  EXPECT_EQ(unnamed->read(0, 8, buffer), 5u);
  EXPECT_EQ(std::string(buffer, 5), "hello");
  // A placeholder location and an empty slot both yield no reader.
  EXPECT_FALSE(v_->analyser->openStream(DataLocation(), 0, "", nullptr));
  EXPECT_FALSE(v_->analyser->openStream(inMft(40), 1, "", nullptr));
}

TEST_F(NtfsRecovery, RecordDumpCoversTenClusters) {
  // Ten 1024-byte clusters are 10240 = 0x2800 bytes. In rows of 16 bytes, the last row starts at
  // 0x27F0 and no row starts at 0x2800.
  ASSERT_TRUE(v_->analyser->dumpRecord(inMft(20), out("dump.txt")));
  const std::string dump = read("dump.txt");
  EXPECT_NE(dump.find("File Record Dump"), std::string::npos);
  EXPECT_NE(dump.find("FILE"), std::string::npos);
  EXPECT_NE(dump.find("27f0 "), std::string::npos) << "the last row of 10 clusters of 1024 bytes";
  EXPECT_EQ(dump.find("2800 "), std::string::npos);
}

TEST(NtfsAttributeList, DataSpreadOverExtensionRecordsReadsAsOneStream) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // 3 KiB of i % 251. The period does not divide 1024, so a part read at a wrong offset shows.
  std::vector<std::uint8_t> content(3 * 1024);
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i % 251);
  volume.cluster(300, std::vector<std::uint8_t>(content.begin(), content.begin() + 2048));
  volume.cluster(310, std::vector<std::uint8_t>(content.begin() + 2048, content.end()));
  volume.used(310, 1);
  // The list names the base record for $FILE_NAME and two extension records for $DATA: record 21
  // from VCN 0 and record 22 from VCN 2.
  std::vector<std::uint8_t> list;
  for (const auto& e : {test::listEntry(0x30, 0, 20), test::listEntry(0x80, 0, 21), test::listEntry(0x80, 2, 22)})
    list.insert(list.end(), e.begin(), e.end());
  volume.record(20, RecordBuilder(0).resident(0x20, u"", list).fileName(5, u"spread.bin").build());
  // Only the first part (VCNs 0-1 at clusters 300-301) carries sizes, allocated 3072 and data
  // 3000. The second part (VCN 2 at cluster 310) carries zeros.
  volume.record(21, RecordBuilder(0).nonResident(0x80, u"", 0, 1, encodeRuns({{2, 300}}), 3072, 3000).baseReference(20).build());
  volume.record(22, RecordBuilder(0).nonResident(0x80, u"", 2, 2, encodeRuns({{1, 310}}), 0, 0).baseReference(20).build());
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  FileRecord record(*v->analyser);
  std::uint64_t next = 0;
  ASSERT_EQ(record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(20), next, nullptr), rc::Ok);
  std::uint64_t size = 0, allocated = 0;
  ASSERT_TRUE(record.sizes(AttrData, nullptr, size, allocated));
  EXPECT_EQ(size, 3000u);
  std::vector<std::uint8_t> buffer(1000);
  // Bytes 1800-2799 start in cluster 301 of the first part and continue, from byte 2048 on, in
  // cluster 310 of the second part.
  ASSERT_EQ(record.readData(AttrData, nullptr, buffer.data(), 1800, 1000, nullptr), 1000u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), content.begin() + 1800)) << "across the parts";

  test::TempDir dir;
  ASSERT_TRUE(v->analyser->recoverFile(inMft(20), size, (dir / "out").string(), false, nullptr, nullptr));
  // Recovery stops at the data size of 3000, dropping the last 72 bytes of cluster 310.
  EXPECT_EQ(test::readFile(dir / "out"), std::vector<std::uint8_t>(content.begin(), content.begin() + 3000));

  ASSERT_TRUE(v->analyser->buildFreeSpaceMap(test::slotOffset(6), nullptr));
  EXPECT_EQ(v->analyser->chance(inMft(20), size, nullptr), ChancePoor)
      << "the second part's cluster is in use, and it decides alone";

  test::AnalysedTree a;
  // The walk lists the base record under its name, with the size taken from the first part.
  ASSERT_EQ(v->analyser->analyse(a.context), rc::Ok);
  const FileItem* listed = a.file("./spread.bin");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->size, 3000u);
  EXPECT_TRUE(listed->deleted);
}

// A sparse file as the file system leaves one: data clusters at the start of units that end in
// sparse runs, and an initialised size that ends inside a cluster whose tail holds old bytes.
TEST(NtfsSparseFile, DataBetweenHolesIsPlainAndZeroPastTheInitialisedSize) {
  ASSERT_TRUE(resources().load());
  // The initialised size ends 600 bytes into the cluster at VCN 16.
  constexpr std::uint64_t kInitialised = 16 * 1024 + 600;
  constexpr std::uint64_t kSize = 32 * 1024;
  NtfsVolumeBuilder volume;
  std::vector<std::uint8_t> head(2048);
  for (std::size_t i = 0; i < head.size(); ++i) head[i] = static_cast<std::uint8_t>(i * 13 + 1);
  volume.cluster(400, head);
  volume.cluster(420, std::vector<std::uint8_t>(1024, 'q'));
  // The runs are two clusters at 400, 14 sparse, one cluster, then 15 sparse: two 16-cluster
  // units, each with data at its start. The third run's 20 is stored as a delta from LCN 400, so
  // it points at cluster 420.
  std::vector<std::uint8_t> record =
      RecordBuilder(0)
          .fileName(5, u"holes.bin")
          .nonResident(0x80, u"", 0, 31, encodeRuns({{2, 400}, {14, 0, true}, {1, 20}, {15, 0, true}}), kSize, kSize)
          .build();
  // The $DATA attribute follows the $FILE_NAME one, the first of the record.
  const std::size_t data = 56 + le32(record.data() + 56 + 4);
  ASSERT_EQ(le32(record.data() + data), AttrData);
  // Offset 12 holds the attribute flags.
  putLe16(record.data() + data + 12, kAttrSparse);
  // Offset 56 of a non-resident attribute holds the initialised size.
  putLe64(record.data() + data + 56, kInitialised);
  volume.record(20, record);
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);

  // The head comes from clusters 400-401, the sparse clusters read as zeros, and 'q' runs from 16
  // KiB up to kInitialised. Zeros follow even though cluster 420 holds 'q' to its end.
  std::vector<std::uint8_t> expected(kSize, 0);
  std::copy(head.begin(), head.end(), expected.begin());
  std::fill(expected.begin() + 16 * 1024, expected.begin() + kInitialised, 'q');

  test::TempDir dir;
  OperationReport report;
  ASSERT_TRUE(v->analyser->recoverFile(inMft(20), kSize, (dir / "out").string(), false, nullptr, &report))
      << report.text();
  EXPECT_EQ(test::readFile(dir / "out"), expected) << "recovered";
  auto reader = v->analyser->openStream(inMft(20), kSize, "", nullptr);
  ASSERT_TRUE(reader);
  std::vector<std::uint8_t> read(kSize, 0xEE);
  // Pieces that start before the initialised size and end past it, and some wholly past it.
  for (std::uint64_t at = 0; at < kSize; at += 1000)
    ASSERT_EQ(reader->read(at, 1000, read.data() + at), std::min<std::uint64_t>(1000, kSize - at)) << at;
  EXPECT_EQ(read, expected) << "read by the stream reader";
}

// Sparse runs become holes of the output file, at its start, at its end and inside a unit.
TEST(NtfsSparseFile, SparseRunsAreWrittenAsHoles) {
  constexpr std::uint64_t kHoleClusters = 8192;  // 8 MiB of 1 KiB clusters
  // One data cluster after the hole gives 8193 KiB.
  constexpr std::uint64_t kSize = (kHoleClusters + 1) * 1024;
  NtfsVolumeBuilder volume;
  volume.cluster(400, std::vector<std::uint8_t>(1024, 'd'));
  // The unnamed stream is the hole then data, "tail" is data then the hole, and "unit" is one data
  // cluster followed by 15 sparse ones within a single unit.
  std::vector<std::uint8_t> record =
      RecordBuilder(0)
          .fileName(5, u"sparse.bin")
          .nonResident(0x80, u"", 0, kHoleClusters, encodeRuns({{kHoleClusters, 0, true}, {1, 400}}), kSize, kSize)
          .nonResident(0x80, u"tail", 0, kHoleClusters, encodeRuns({{1, 400}, {kHoleClusters, 0, true}}), kSize, kSize)
          .nonResident(0x80, u"unit", 0, 15, encodeRuns({{1, 400}, {15, 0, true}}), 16 * 1024, 16 * 1024)
          .build();
  // Every $DATA attribute marked sparse, as the file system marks them.
  for (std::size_t at = 56, step = 0; at + 16 <= record.size() && le32(record.data() + at) != AttrEnd; at += step) {
    step = le32(record.data() + at + 4);
    ASSERT_GT(step, 0u);
    if (le32(record.data() + at) == AttrData) putLe16(record.data() + at + 12, kAttrSparse);
  }
  volume.record(20, record);
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::TempDir dir;
  OperationReport report;
  ASSERT_TRUE(v->analyser->recoverFile(inMft(20), kSize, (dir / "f").string(), true, nullptr, &report)) << report.text();
  const std::string data(1024, 'd'), hole(kHoleClusters * 1024, '\0');
  const std::string unitTail(15 * 1024, '\0');
  for (const auto& [name, expected] :
       {std::pair{"f", hole + data}, std::pair{"f:tail", data + hole}, std::pair{"f:unit", data + unitTail}}) {
    const std::vector<std::uint8_t> bytes = test::readFile(dir / name);
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == expected) << name;
    struct stat info {};
    ASSERT_EQ(::stat((dir / name).c_str(), &info), 0);
    // st_blocks counts 512-byte units, so fewer than half the expected size shows that the zeros
    // were left as a hole.
    EXPECT_LT(static_cast<std::uint64_t>(info.st_blocks) * 512, expected.size() / 2) << name << ": the hole takes no space";
  }
}

// Clusters that follow each other are read at once; when such a span does not read, the report
// still names the cluster that failed.
TEST(NtfsRecoveryReads, ASpanRunningPastTheVolumeNamesItsFirstMissingCluster) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // The volume counts one sector less than the builder writes (the backup boot sector).
  const std::uint64_t last = volume.clusters() - 2;
  // The last two clusters the volume counts hold 'a' and 'b'.
  volume.cluster(last - 1, std::vector<std::uint8_t>(1024, 'a'));
  volume.cluster(last, std::vector<std::uint8_t>(1024, 'b'));
  const auto from = static_cast<std::int64_t>(last - 1);
  // past.bin spans 4 clusters from last - 1, so last + 1 and last + 2 lie past the volume.
  // edge.bin spans 2 clusters that end exactly at `last`.
  volume.record(20, RecordBuilder(0).fileName(5, u"past.bin").nonResident(0x80, u"", 0, 3, encodeRuns({{4, from}}), 4096, 4096).build());
  volume.record(21, RecordBuilder(0).fileName(5, u"edge.bin").nonResident(0x80, u"", 0, 1, encodeRuns({{2, from}}), 2048, 2048).build());
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::TempDir dir;
  OperationReport report;
  EXPECT_FALSE(v->analyser->recoverFile(inMft(20), 4096, (dir / "past").string(), false, nullptr, &report));
  EXPECT_EQ(report.problemCount(), 1) << report.text();
  // The span from last - 1 is read as one piece, yet the report names last + 1, its first missing
  // cluster.
  EXPECT_NE(report.text().find("Cluster: " + std::to_string(last + 1)), std::string::npos) << report.text();
  EXPECT_FALSE(std::filesystem::exists(dir / "past"));

  ASSERT_TRUE(v->analyser->recoverFile(inMft(21), 2048, (dir / "edge").string(), false, nullptr, nullptr));
  std::vector<std::uint8_t> expected(1024, 'a');
  expected.insert(expected.end(), 1024, 'b');
  EXPECT_EQ(test::readFile(dir / "edge"), expected) << "a span that ends at the volume's end";
}

// A stop in the middle of any stream fails the file: neither the file nor a stream's file stays.
TEST(NtfsRecoveryStop, AStopInTheMiddleOfAStreamLeavesNoFile) {
  NtfsVolumeBuilder volume;
  volume.cluster(400, std::vector<std::uint8_t>(1024, 'd'));
  // Each stream is a sparse unit, then a unit of data: a hole, then bytes.
  const std::vector<std::uint8_t> runs = encodeRuns({{16, 0, true}, {16, 400}});
  volume.record(20, RecordBuilder(0)
                        .fileName(5, u"two.bin")
                        .nonResident(0x80, u"", 0, 31, runs, 32 * 1024, 32 * 1024)
                        .nonResident(0x80, u"more", 0, 31, runs, 32 * 1024, 32 * 1024)
                        .build());
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  test::TempDir dir;
  // The trace names which stream copy 1 and copy 2 stop in. Stop flag and progress reach
  // recoverFile through `job`.
  for (const int copy : {1, 2}) {
    SCOPED_TRACE(copy == 1 ? "in the unnamed stream" : "in the named stream");
    std::atomic<bool> stop{false};
    test::StoppingProgress progress(stop, copy);
    RecoveryControl job{&stop, &progress};
    const std::string name = "f" + std::to_string(copy);
    EXPECT_FALSE(v->analyser->recoverFile(inMft(20), 32 * 1024, (dir / name).string(), true, &job, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir / name));
    EXPECT_FALSE(std::filesystem::exists(dir / (name + ":more")));
  }
  // Without a job the same record recovers. In each stream, byte 16 KiB - 1 is the hole's last
  // zero and byte 16 KiB is the first 'd' from cluster 400.
  ASSERT_TRUE(v->analyser->recoverFile(inMft(20), 32 * 1024, (dir / "f").string(), true, nullptr, nullptr));
  for (const char* name : {"f", "f:more"}) {
    const std::vector<std::uint8_t> bytes = test::readFile(dir / name);
    ASSERT_EQ(bytes.size(), 32u * 1024) << name;
    EXPECT_EQ(bytes[16 * 1024 - 1], 0) << name;
    EXPECT_EQ(bytes[16 * 1024], 'd') << name;
  }
}

TEST(NtfsVolumeCheck, RatesByTheRecordsThatRead) {
  NtfsVolumeBuilder volume;
  auto info = makeRef<test::MemoryVolumeInfo>(volume.bytes());
  // createAnalyser picks the analyser from the boot sector the source holds.
  std::unique_ptr<FsAnalyzer> made = createAnalyser(*info, true, nullptr);
  ASSERT_TRUE(made) << "the factory makes the NTFS analyser for an NTFS boot sector";
  EXPECT_EQ(made->kind(), FsNtfs);
  EXPECT_EQ(made->checkVolume(), 12u);
  NtfsVolumeBuilder broken;
  // Record 0 whose data holds only 3 records.
  broken.record(0, RecordBuilder().fileName(5, u"$MFT").nonResident(0x80, u"", 0, 2, encodeRuns({{3, 16}}), 3 * 1024, 3 * 1024).build());
  auto b = test::openVolume(broken.bytes());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->analyser->checkVolume(), 0u);
  NtfsVolumeBuilder noMft;
  // A zeroed record 0 carries no FILE magic.
  noMft.record(0, std::vector<std::uint8_t>(1024, 0));
  auto n = test::openVolume(noMft.bytes());
  ASSERT_TRUE(n) << "open succeeds without the $MFT record";
  EXPECT_EQ(n->analyser->checkVolume(), 0u);
  test::AnalysedTree a;
  ASSERT_TRUE(resources().load());
  // analyse cannot size the MFT and reports a single problem.
  EXPECT_EQ(n->analyser->analyse(a.context), kMftSizeUnknown);
  EXPECT_EQ(a.report.problemCount(), 1);
}

TEST(NtfsOpen, RefusesBootSectorsItCannotUse) {
  ASSERT_TRUE(resources().load());
  struct Case {
    const char* what;
    std::size_t at;
    std::uint8_t value;
    int problems;
  } cases[] = {
      {"no NTFS label", 3, 'X', 0},
      {"sector size 0", 12, 0, 2},
      {"cluster factor 0", 13, 0, 2},
      {"cluster factor 3", 13, 3, 2},
  };
  // Byte 3 starts the OEM label, bytes 11-12 hold the bytes per sector and byte 13 the sectors per
  // cluster; 3 is not a power of two. A missing label is refused without a problem, while each of
  // the other cases reports 2.
  for (const auto& c : cases) {
    NtfsVolumeBuilder volume;
    volume.bytes()[c.at] = c.value;
    // Bytes per sector span two bytes, so both are cleared for the size-0 case.
    if (c.at == 12) volume.bytes()[11] = 0;
    auto info = makeRef<test::MemoryVolumeInfo>(volume.bytes());
    NtfsAnalyzer analyser;
    OperationReport report;
    EXPECT_FALSE(analyser.open(info->CreateSource(), false, &report)) << c.what;
    EXPECT_EQ(report.problemCount(), c.problems) << c.what;
  }
}

TEST(NtfsState, SavedStateLoadsBackAndRefusesOthers) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  volume.record(20, RecordBuilder().fileName(5, u"d").nonResident(0x80, u"", 0, 0, encodeRuns({{1, 400}}), 1024, 10).build());
  auto v = test::openVolume(volume.bytes());
  auto chance = test::openVolume(volume.bytes());
  ASSERT_TRUE(v && chance);
  test::AnalysedTree a;
  std::mutex chanceLock;
  // A second volume serves as chanceAnalyser during the walk of the first, guarded by chanceLock.
  a.context.chanceAnalyser = chance->analyser.get();
  a.context.chanceLock = &chanceLock;
  ASSERT_EQ(v->analyser->analyse(a.context), rc::Ok);
  ASSERT_TRUE(chance->analyser->freeSpaceMap()) << "built when the walk met $Bitmap";
  ASSERT_TRUE(v->analyser->freeSpaceMap());
  test::NamingSignatureLibrary library;
  RunList runs;
  // Clusters 3200-3207, given to one JPEG and one GIF found file.
  runs.add(3200, 3207);
  for (std::int32_t type : {test::NamingSignatureLibrary::kJpeg, test::NamingSignatureLibrary::kGif})
    ASSERT_EQ(v->analyser->foundByType()->addFoundFile(library, type, runs, 4096, a.context, kTreeLast), rc::Ok);
  ArchiveWriter first;
  ASSERT_EQ(v->analyser->saveState(first), rc::Ok);

  auto restored = test::openVolume(volume.bytes());
  ASSERT_TRUE(restored);
  ArchiveReader in(first.bytes());
  ASSERT_EQ(restored->analyser->loadState(in, a.context), rc::Ok);
  // loadState consumes the whole saved state.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_TRUE(restored->analyser->freeSpaceMap());
  EXPECT_TRUE(restored->analyser->clusterMarks()->test(400));
  ArchiveWriter second;
  restored->analyser->saveState(second);
  // Saving the restored state again gives the same bytes, so the round trip loses and adds
  // nothing.
  EXPECT_EQ(second.bytes(), first.bytes());
  ASSERT_EQ(restored->analyser->foundByType()->addFoundFile(library, test::NamingSignatureLibrary::kJpeg, runs, 4096, a.context, kTreeLast), rc::Ok);
  // Numbering continues from the restored counter: after two found files, the next JPEG is named
  // ImageJPEG_0003.
  EXPECT_TRUE(a.file(resourceText(TextId::FoundByType) + "/Images/ImageJPEG_0003.jpg"));

  std::vector<std::uint8_t> wrongVersion = first.bytes();
  wrongVersion[0] = 0x2E;  // 302
  ArchiveReader badVersion(wrongVersion);
  EXPECT_EQ(restored->analyser->loadState(badVersion, a.context), rc::UnsupportedVersion);
  std::vector<std::uint8_t> wrongKind = first.bytes();
  // Byte 4 follows the int32 version and holds the kind of state.
  wrongKind[4] = 3;
  ArchiveReader badKind(wrongKind);
  EXPECT_EQ(restored->analyser->loadState(badKind, a.context), kWrongStateKind);
  std::vector<std::uint8_t> old = first.bytes();
  old[0] = 0x2C;  // version 300 carries no next file id
  old.erase(old.begin() + 20, old.begin() + 24);
  ArchiveReader older(old);
  EXPECT_EQ(restored->analyser->loadState(older, a.context), rc::Ok);
  // The counter is still read from the found-by-type record, as 2.
  EXPECT_EQ(restored->analyser->foundByType()->fileCounter(), 2u);
  // The oldest writers ended a version-300 state after the ranges: int32 300, uint32 counter,
  // one group (8 bytes) and int32 0 are the found-by-type record.
  old.resize(old.size() - 20);
  ArchiveReader oldest(old);
  EXPECT_EQ(restored->analyser->loadState(oldest, a.context), rc::Ok);
  // Without that record, the counter stays 0.
  EXPECT_EQ(restored->analyser->foundByType()->fileCounter(), 0u);
  ArchiveReader cut(first.bytes().data(), first.bytes().size() - 20);
  EXPECT_EQ(restored->analyser->loadState(cut, a.context), rc::ArchiveFormat) << "301 always has the record";
}

}  // namespace
}  // namespace bravik
