// Encrypted files written as their raw backup stream: checked byte for byte against streams
// assembled here from the layout of the backup format, with every segment's numbers written out.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "services/ResourceLibrary.h"
#include "fs/RecoveryControl.h"
#include "fs/ntfs/EfsRawStream.h"
#include "tests/fs/ntfs/ExpectedRawStream.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

using namespace ntfs;
using test::encodeRuns;
using test::ExpectedRawStream;
using test::NtfsVolumeBuilder;
using test::RecordBuilder;

constexpr std::uint32_t kCluster = NtfsVolumeBuilder::kClusterSize;

// Points recoverFile at a file record by the MFT slot offset the volume builder used for it.
DataLocation inMft(std::uint64_t slot) {
  return DataLocation(AnalyserLocation1, static_cast<std::int64_t>(test::slotOffset(slot)));
}

// Bytes that differ from cluster to cluster and from their neighbours.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  // The i / 251 term shifts the pattern every 251 bytes; with seed 1, byte 0 is 1, byte 1 is 8 and
  // byte 251 is (1757 + 1 + 1) & 0xFF = 223.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251 + seed) & 0xFF);
  return bytes;
}

// Keeps every range it is given and only the last position, so a test can check both the announced
// total and the point where the run ended.
struct RecordingProgress final : ProgressSink {
  void setRange(std::uint32_t maximum) override { ranges.push_back(maximum); }
  void setPosition(std::uint32_t position) override { last = position; }
  void setStatusText(const std::string&) override {}
  std::vector<std::uint32_t> ranges;
  std::uint32_t last = 0;
};

class EfsRawStreamTest : public ::testing::Test {
 protected:
  static constexpr std::uint64_t kBigLcn = 300;    // 69 clusters: 70000 bytes and the rest of the last cluster
  static constexpr std::uint64_t kSmallLcn = 400;  // 1 cluster: the unnamed stream of 1000 bytes
  static constexpr std::uint64_t kNamedLcn = 401;  // 2 clusters, then 14 sparse ones: the named stream

  void SetUp() override {
    ASSERT_TRUE(resources().load());
    big_ = pattern(69 * kCluster, 1);
    small_ = pattern(kCluster, 2);
    named_ = pattern(16 * kCluster, 3);
    // Only the first two clusters of named_ are written to the volume; the rest are zeroed to
    // match what the 14-cluster sparse run reads as.
    std::fill(named_.begin() + 2 * kCluster, named_.end(), 0);  // the sparse clusters
    NtfsVolumeBuilder volume;
    volume.cluster(kBigLcn, big_).cluster(kSmallLcn, small_);
    volume.cluster(kNamedLcn, std::vector<std::uint8_t>(named_.begin(), named_.begin() + 2 * kCluster));
    // Each encrypted record gets the same 300-byte $EFS attribute (type 0x100), which becomes the
    // key blocks at the head of every backup file.
    volume.record(30, RecordBuilder()
                          .fileName(5, u"big")
                          .nonResident(0x80, u"", 0, 68, encodeRuns({{69, kBigLcn}}), 69 * kCluster, 70000)
                          .resident(0x100, u"$EFS", metadata_)
                          .build());
    volume.record(31, RecordBuilder()
                          .fileName(5, u"empty")
                          .resident(0x80, u"", {})
                          .resident(0x100, u"$EFS", metadata_)
                          .build());
    // A data cluster followed by sparse ones in one unit is what compressed units look like;
    // the raw stream still carries the clusters as stored.
    volume.record(32, RecordBuilder()
                          .fileName(5, u"two")
                          .nonResident(0x80, u"", 0, 0, encodeRuns({{1, kSmallLcn}}), kCluster, 1000)
                          .nonResident(0x80, u"ads", 0, 15, encodeRuns({{2, kNamedLcn}, {14, 0, true}}),
                                       16 * kCluster, 16 * kCluster)
                          .resident(0x100, u"$EFS", metadata_)
                          .build());
    // Its data lie past the end of the volume.
    volume.record(33, RecordBuilder()
                          .fileName(5, u"lost")
                          .nonResident(0x80, u"", 0, 0, encodeRuns({{1, 5000}}), kCluster, 100)
                          .resident(0x100, u"$EFS", metadata_)
                          .build());
    // Transactional NTFS leaves its own logged utility stream, "$TXF_DATA", on files it touched;
    // such a file is not encrypted.
    volume.record(34, RecordBuilder()
                          .fileName(5, u"touched")
                          .resident(0x80, u"", plain_)
                          .resident(0x100, u"$TXF_DATA", pattern(56, 4))
                          .build());
    // An ASSERT in SetUp ends the test before its body runs, so no test uses a null v_.
    v_ = test::openVolume(volume.bytes());
    ASSERT_TRUE(v_);
  }

  std::string out(const std::string& name) const { return (dir_ / name).string(); }
  std::vector<std::uint8_t> backup(const std::string& name) const { return test::readFile(dir_ / (name + ".$efs")); }

  // The whole backup of record 30: key blocks, the header of the unnamed stream, then a full
  // 65536-byte segment and a second one that starts at offset 65536 and holds the remaining 4464
  // bytes.
  std::vector<std::uint8_t> expectedTwoSegments() const {
    ExpectedRawStream e;
    e.keyBlocks(metadata_);
    e.streamHeader(u"");
    // 42 + 470 = 512; 70000 = 65536 + 4464, padded to 4608; 8192 - 512 >= 4464 gives k = 13.
    e.segment(0, 470, 65536, 65536, 16, big_);
    e.segment(65536, 512, 4464, 4608, 13, big_);
    return e.bytes;
  }

  const std::vector<std::uint8_t> metadata_ = pattern(300, 9);
  const std::vector<std::uint8_t> plain_ = pattern(200, 5);
  std::vector<std::uint8_t> big_, small_, named_;
  std::unique_ptr<test::OpenedVolume> v_;
  test::TempDir dir_;
};

// The plain output file is created but left empty; the data go to "big.$efs" beside it, and
// progress gets a single range of 70000 that it reaches at the end.
TEST_F(EfsRawStreamTest, TwoSegmentFileIsWrittenBesideAnEmptyOutputFile) {
  std::atomic<bool> cancel{false};
  RecordingProgress progress;
  RecoveryControl job{&cancel, &progress};
  OperationReport report;
  // The boolean is false here, so named streams are left out; 601 shows them added when it is
  // true.
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(30), 70000, out("big"), false, &job, &report)) << report.text();
  EXPECT_EQ(report.count(), 0) << report.text();
  ASSERT_TRUE(std::filesystem::exists(dir_ / "big"));
  EXPECT_EQ(std::filesystem::file_size(dir_ / "big"), 0u);
  EXPECT_EQ(backup("big"), expectedTwoSegments());
  EXPECT_EQ(progress.ranges, std::vector<std::uint32_t>{70000});
  EXPECT_EQ(progress.last, 70000u);
}

// Record 34 has a $TXF_DATA stream but no $EFS attribute, so its 200 bytes are written as an
// ordinary file and no backup appears.
TEST_F(EfsRawStreamTest, ATransactionStreamDoesNotMakeAFileEncrypted) {
  OperationReport report;
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(34), plain_.size(), out("touched"), false, nullptr, &report))
      << report.text();
  EXPECT_EQ(test::readFile(dir_ / "touched"), plain_);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "touched.$efs"));
}

TEST_F(EfsRawStreamTest, EmptyDataStreamLeavesOnlyTheKeyBlocks) {
  // Null job and report are accepted; the unnamed stream is resident and empty, so no stream
  // header or segment follows the key blocks.
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(31), 0, out("empty"), true, nullptr, nullptr));
  ExpectedRawStream e;
  e.keyBlocks(metadata_);
  EXPECT_EQ(backup("empty"), e.bytes);
  // 20 + 30 + 16 + 300 = 366 bytes, the last part being the 300 bytes of metadata_.
  EXPECT_EQ(e.bytes.size(), 20u + 30u + 16u + 300u);
}

TEST_F(EfsRawStreamTest, NamedStreamsFollowTheUnnamedOneWhenAsked) {
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(32), 1000, out("two"), true, nullptr, nullptr));
  ExpectedRawStream e;
  e.keyBlocks(metadata_);
  e.streamHeader(u"");
  // 1000 bytes padded to 1024; 2048 - 512 = 1536 >= 1000: k = 11.
  e.segment(0, 470, 1000, 1024, 11, small_);
  e.streamHeader(u"ads");
  // The header is 48 bytes, so the header part is 464; 16384 equals 2^14: k = 14.
  e.segment(0, 464, 16384, 16384, 14, named_);
  EXPECT_EQ(backup("two"), e.bytes);

  // The same record without named streams: the backup ends after the unnamed stream's single
  // segment, with no "ads" header.
  ASSERT_TRUE(v_->analyser->recoverFile(inMft(32), 1000, out("one"), false, nullptr, nullptr));
  ExpectedRawStream unnamedOnly;
  unnamedOnly.keyBlocks(metadata_);
  unnamedOnly.streamHeader(u"");
  unnamedOnly.segment(0, 470, 1000, 1024, 11, small_);
  EXPECT_EQ(backup("one"), unnamedOnly.bytes);
}

// produce() is called with a fixed ask and must set length to at most that; a length of 0 ends the
// stream. The stream is 70000 data bytes plus headers and padding, so even 1-byte asks need well
// under 200000 calls, and the cap only stops a stream that never reports 0.
TEST_F(EfsRawStreamTest, ProducerHandsOutNoMoreThanAskedFor) {
  for (const std::uint32_t ask : {1u, 511u, 4096u, 0x4000u}) {
    FileRecord record(*v_->analyser);
    std::uint64_t next = 0;
    ASSERT_EQ(record.loadFromMft(v_->analyser->mftRecord(), test::slotOffset(30), next, nullptr), rc::Ok);
    EfsRawStream stream(record, {{u"", false, 70000}}, nullptr, nullptr);
    std::vector<std::uint8_t> all, piece(ask);
    for (int calls = 0; calls < 200000; ++calls) {
      std::uint32_t length = ask;
      ASSERT_EQ(stream.produce(piece.data(), length), rc::Ok);
      ASSERT_LE(length, ask);
      if (length == 0) break;
      all.insert(all.end(), piece.begin(), piece.begin() + length);
    }
    EXPECT_EQ(all, expectedTwoSegments()) << "asked for " << ask;
  }
}

// Record 33 points at cluster 5000, past the end of the volume: the backup keeps the 366 key-block
// bytes, the 42-byte stream header and the 470-byte segment header, 878 bytes in all, while the
// output file is removed.
TEST_F(EfsRawStreamTest, UnreadableDataFailsTheFileAndKeepsThePartialBackup) {
  OperationReport report;
  EXPECT_FALSE(v_->analyser->recoverFile(inMft(33), 100, out("lost"), false, nullptr, &report));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "lost"));
  EXPECT_EQ(backup("lost").size(), 20u + 30u + 16u + 300u + 42u + 470u) << "everything before the data";
  EXPECT_NE(report.text().find("Cluster: 5000"), std::string::npos) << report.text();
  EXPECT_NE(report.text().find("code=0x85670a04"), std::string::npos) << "the error that ended the stream";
}

TEST_F(EfsRawStreamTest, StopRequestEndsTheStreamAndRemovesTheOutputFile) {
  // The stop comes once the first piece of data is out.
  struct StopOnProgress final : ProgressSink {
    explicit StopOnProgress(std::atomic<bool>& flag) : cancel(flag) {}
    void setRange(std::uint32_t) override {}
    // The OR keeps the flag set once it is set; the first position above 0 comes after the first
    // piece of data.
    void setPosition(std::uint32_t position) override { cancel = cancel || position > 0; }
    void setStatusText(const std::string&) override {}
    std::atomic<bool>& cancel;
  };
  std::atomic<bool> cancel{false};
  StopOnProgress progress(cancel);
  RecoveryControl job{&cancel, &progress};
  EXPECT_FALSE(v_->analyser->recoverFile(inMft(30), 70000, out("big"), false, &job, nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "big"));
  const std::vector<std::uint8_t> partial = backup("big");
  const std::vector<std::uint8_t> whole = expectedTwoSegments();
  // 366 + 42 + 470 + 16384 = 17262 bytes, which must match the start of the complete backup byte
  // for byte.
  ASSERT_EQ(partial.size(), 20u + 30u + 16u + 300u + 42u + 470u + 0x4000u) << "the headers and one piece";
  EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()));
}

// A directory holding the backup's name makes creating the backup fail; the file fails with one
// problem reported and no output file is left.
TEST_F(EfsRawStreamTest, BackupThatCannotBeCreatedFailsTheFile) {
  std::filesystem::create_directory(dir_ / "big.$efs");
  OperationReport report;
  EXPECT_FALSE(v_->analyser->recoverFile(inMft(30), 70000, out("big"), false, nullptr, &report));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "big"));
  EXPECT_EQ(report.problemCount(), 1) << report.text();
}

}  // namespace
}  // namespace bravik
