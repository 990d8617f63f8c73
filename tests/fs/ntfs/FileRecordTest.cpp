// File records, run lists and LZNT1 units on hand-built volumes, damaged on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "services/ResourceLibrary.h"
#include "fs/ntfs/DataRuns.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/Lznt1.h"
#include "base/Endian.h"
#include "tests/fs/ntfs/NtfsTestVolume.h"

namespace bravik {
namespace {

using namespace ntfs;
using test::encodeRuns;
using test::NtfsVolumeBuilder;
using test::RecordBuilder;
using test::listEntry;

// Slot that every single-record test writes to; a load from test::slotOffset(kSlot) is expected to
// leave `next` one 1024-byte record further on.
constexpr std::uint64_t kSlot = 20;

// A loadable baseline record: standard information, the name "a.txt" and the two resident bytes
// "hi" of unnamed data, in that order. Each hostile case differs from it by one patched field.
std::vector<std::uint8_t> plainFile() {
  return RecordBuilder().standardInformation(1, 2).fileName(5, u"a.txt").resident(0x80, u"", {'h', 'i'}).build();
}

// Each case gets a fresh volume with its record in kSlot, loads it through the MFT and compares
// the result code. Header damage must end in a code; attribute damage must still load with rc::Ok
// and lose only what it touches.
TEST(NtfsRecords, HostileRecordsEndInACodeOrLoseOnlyTheirDamage) {
  ASSERT_TRUE(resources().load());
  struct Case {
    const char* what;
    std::function<std::vector<std::uint8_t>()> record;
    ResultCode code;
    std::function<void(FileRecord&)> check;
  };
  // Returns a record maker rather than a record, so each case builds its own copy. The field at
  // byte `at` becomes `value`, written as 4 little-endian bytes unless width is 2.
  auto patched = [](std::size_t at, std::uint32_t value, int width = 4) {
    return [=] {
      auto r = plainFile();
      if (width == 2) putLe16(r.data() + at, static_cast<std::uint16_t>(value));
      else putLe32(r.data() + at, value);
      return r;
    };
  };
  const std::u16string self = u"";
  // Patched offsets: 28 is bytes allocated, 24 is bytes in use, 20 is the two-byte offset of the
  // first attribute, and 56 + 4 is the length of that first attribute, which RecordBuilder places
  // at 56. With that length set to 0 or 5000, the checks expect the attributes behind the damaged
  // one to be missing too.
  const Case cases[] = {
      {"zeroed slot", [] { return std::vector<std::uint8_t>(1024, 0); }, kSkipRecord, nullptr},
      {"BAAD slot", [] { auto r = plainFile(); std::memcpy(r.data(), "BAAD", 4); return r; }, kSkipRecord, nullptr},
      {"bytes allocated 41", patched(28, 41), kMftRecordTooSmall, nullptr},
      {"bytes allocated above 64 KiB", patched(28, 65537), kRecordTooLarge, nullptr},
      {"bytes in use above allocated", patched(24, 1025), kInUseAboveAllocated, nullptr},
      {"first attribute past the record", patched(20, 1024, 2), kSkipRecord, nullptr},
      {"no attributes", patched(20, 0, 2), rc::Ok, [](FileRecord& r) { EXPECT_FALSE(r.find(AttrFileName, nullptr)); }},
      {"attribute length 0", patched(56 + 4, 0), rc::Ok,
       [](FileRecord& r) { EXPECT_FALSE(r.find(AttrFileName, nullptr)); EXPECT_EQ(r.firstName(), ""); }},
      {"attribute length past the record", patched(56 + 4, 5000), rc::Ok,
       [](FileRecord& r) { EXPECT_FALSE(r.find(AttrStandardInformation, nullptr)); EXPECT_FALSE(r.find(AttrData, nullptr)); }},
      {"run list with 5-byte fields", [] {
         // Header byte 0x15 asks for five length bytes and one LCN byte, which decodeRuns refuses
         // (see the "5-byte length" case below). The attribute stays, but it maps no VCN and reads
         // nothing.
         return RecordBuilder().fileName(5, u"b").nonResident(0x80, u"", 0, 0, {0x15, 1, 0, 0, 0, 0, 0x80, 0}, 1024, 1024).build();
       }, rc::Ok, [](FileRecord& r) {
         VcnMapping m;
         EXPECT_FALSE(r.mapVcn(AttrData, nullptr, 0, m));
         std::uint8_t buffer[16];
         EXPECT_EQ(r.readData(AttrData, nullptr, buffer, 0, 16, nullptr), 0u);
       }},
      {"attribute list naming the record itself", [] {
         // The list places $FILE_NAME (0x30) in kSlot, the record itself. The load must neither
         // loop nor fail, and the name still comes from the record's own attribute.
         return RecordBuilder().resident(0x20, u"", listEntry(0x30, 0, kSlot)).fileName(5, u"c").build();
       }, rc::Ok, [](FileRecord& r) { EXPECT_EQ(r.firstName(), "c"); }},
  };
  for (const Case& c : cases) {
    NtfsVolumeBuilder volume;
    volume.record(kSlot, c.record());
    auto v = test::openVolume(volume.bytes());
    ASSERT_TRUE(v) << c.what;
    FileRecord record(*v->analyser);
    std::uint64_t next = 0;
    // `next` receives the offset where the following record starts.
    const ResultCode code = record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(kSlot), next, &v->report);
    EXPECT_EQ(code, c.code) << c.what;
    // A record rejected before loading must still move `next` past its 1024 bytes, so a scan of
    // the MFT goes on with the next slot.
    if (code == kSkipRecord && !record.loaded()) {
      EXPECT_EQ(next, test::slotOffset(kSlot) + 1024) << c.what;
    }
    // A check runs only after a successful load, since a failed one leaves no attributes to
    // inspect.
    if (c.check && succeeded(code)) c.check(record);
  }
}

TEST(NtfsRecords, AttributeListsThatPointAtEachOtherEndTheWalk) {
  NtfsVolumeBuilder volume;
  // Base record 20 keeps standard information (0x10) itself and lists its name in record 21.
  // Record 21 carries a list pointing back at 20, which would loop if it were followed.
  std::vector<std::uint8_t> list = listEntry(0x10, 0, 20);
  const auto more = listEntry(0x30, 0, 21);
  list.insert(list.end(), more.begin(), more.end());
  volume.record(20, RecordBuilder().resident(0x20, u"", list).standardInformation(1, 2).build());
  // The extension names the base record back; extension records never load lists of their own.
  volume.record(21, RecordBuilder().resident(0x20, u"", listEntry(0x30, 0, 20)).fileName(5, u"far").baseReference(20).build());
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  FileRecord record(*v->analyser);
  std::uint64_t next = 0;
  ASSERT_EQ(record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(20), next, nullptr), rc::Ok);
  ASSERT_NE(record.extension(21), nullptr);
  EXPECT_EQ(record.extension(21)->firstName(), "far");
  EXPECT_TRUE(record.extension(21)->listEntries().empty());
}

TEST(NtfsRecords, UpdateSequenceRestoresTheLastBytesOfEachBlockUnchecked) {
  NtfsVolumeBuilder volume;
  auto r = plainFile();
  putLe16(r.data() + 48, 0x4242);  // a sequence number the blocks do not carry: not compared
  // Bytes 50-53 hold the two replacement values that loading puts back at the ends of the 512-byte
  // blocks, at 510-511 and 1022-1023.
  r[50] = 0xAB;
  r[51] = 0xCD;
  r[52] = 0x12;
  r[53] = 0x34;
  volume.record(kSlot, r);
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  FileRecord record(*v->analyser);
  std::uint64_t next = 0;
  ASSERT_EQ(record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(kSlot), next, nullptr), rc::Ok);
  EXPECT_EQ(record.bytes()[510], 0xAB);
  EXPECT_EQ(record.bytes()[511], 0xCD);
  EXPECT_EQ(record.bytes()[1022], 0x12);
  EXPECT_EQ(record.bytes()[1023], 0x34);
  EXPECT_EQ(next, test::slotOffset(kSlot) + 1024);
}

// loadAtVolumeOffset reads a record at any byte offset of the volume instead of at an MFT slot.
// Its location kind is AnalyserLocation0, where MFT slots use AnalyserLocation1.
TEST(NtfsRecords, VolumeOffsetLoadsCheckSizeAndMagic) {
  NtfsVolumeBuilder volume;
  volume.at(300 * 1024, plainFile());
  auto small = plainFile();
  // Bytes allocated 41 yields kVolumeRecordTooSmall on this path, the counterpart of
  // kMftRecordTooSmall for MFT loads.
  putLe32(small.data() + 28, 41);
  volume.at(301 * 1024, small);
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  FileRecord record(*v->analyser);
  std::uint64_t next = 0;
  EXPECT_EQ(record.loadAtVolumeOffset(300 * 1024, next, nullptr), rc::Ok);
  EXPECT_EQ(next, 301u * 1024);
  EXPECT_EQ(record.firstName(), "a.txt");
  EXPECT_EQ(record.location().kind(), AnalyserLocation0);
  EXPECT_EQ(record.loadAtVolumeOffset(301 * 1024, next, nullptr), kVolumeRecordTooSmall);
  // Nothing was placed at 302 KiB, so the FILE magic is missing there.
  EXPECT_EQ(record.loadAtVolumeOffset(302 * 1024, next, nullptr), kNoFileMagic);
}

// Each run starts with a byte whose low nibble counts the length bytes and whose high nibble
// counts the LCN bytes; the LCN is a signed delta from the previous run. In the first case 0xF6 is
// -10, so the second run starts at LCN 100 - 10 = 90 and at VCN 4. A header of 0x01 has no LCN
// bytes and makes a sparse run.
TEST(NtfsRuns, DecodeRefusesWhatCannotBeAList) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool ok;
    std::vector<DataRun> runs;
  } cases[] = {
      {"two runs, the second backwards", {0x11, 4, 100, 0x11, 2, 0xF6, 0}, true, {{0, 4, 100}, {4, 2, 90}}},
      {"sparse run", {0x11, 5, 50, 0x01, 11, 0}, true, {{0, 5, 50}, {5, 11, kSparseLcn}}},
      {"5-byte length", {0x15, 1, 0, 0, 0, 0, 1, 0}, false, {}},
      {"5-byte delta", {0x51, 1, 1, 0, 0, 0, 0, 0}, false, {}},
      {"zero length", {0x11, 0, 5, 0}, false, {}},
      {"negative LCN", {0x11, 1, 0xFF, 0}, false, {}},
      {"no end mark", {0x11, 1, 5}, false, {}},
      {"run cut by the end", {0x31, 1, 5}, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<DataRun> runs;
    // Starting from UINT64_MAX - 2, even the valid lists fail, because 4 or 5 clusters from there
    // would pass the largest VCN.
    EXPECT_FALSE(decodeRuns(c.bytes.data(), c.bytes.size(), UINT64_MAX - 2, runs)) << c.what << " near the top VCN";
    // A failing decode is expected to leave `runs` empty, as the size comparison below requires.
    EXPECT_EQ(decodeRuns(c.bytes.data(), c.bytes.size(), 0, runs), c.ok) << c.what;
    ASSERT_EQ(runs.size(), c.runs.size()) << c.what;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].vcn, c.runs[i].vcn) << c.what;
      EXPECT_EQ(runs[i].length, c.runs[i].length) << c.what;
      EXPECT_EQ(runs[i].lcn, c.runs[i].lcn) << c.what;
    }
  }
}

// Units span 16 clusters. VCN 3 falls in unit 0-15, which has 5 data clusters at LCN 50-54 and
// then sparse ones, so it is compressed. VCN 20 falls in 16-31, which is wholly sparse. VCN 64
// falls in 64-79, where run {56, 20, 200} maps VCN 64 to 200 + 8 = 208 and ends at VCN 75, leaving
// 76-79 uncovered. VCN 80 lies past every run.
TEST(NtfsRuns, UnitsAreSparseCompressedOrPlainByTheirEnds) {
  const std::vector<DataRun> runs = {{0, 5, 50}, {5, 11, kSparseLcn}, {16, 40, kSparseLcn}, {56, 20, 200}};
  CompressionUnit unit;
  ASSERT_TRUE(unitAt(runs, 0, 3, unit));
  EXPECT_EQ(unit.kind, CompressionUnit::Compressed);
  EXPECT_EQ(unit.dataCount, 5u);
  EXPECT_EQ(unit.lcns[0], 50);
  EXPECT_EQ(unit.lcns[4], 54);
  ASSERT_TRUE(unitAt(runs, 0, 20, unit));
  EXPECT_EQ(unit.kind, CompressionUnit::Sparse);
  EXPECT_EQ(unit.sparseUnits, 3u) << "units at 16, 32 and 48 start in the sparse run";
  ASSERT_TRUE(unitAt(runs, 0, 64, unit));
  EXPECT_EQ(unit.kind, CompressionUnit::Plain);
  EXPECT_EQ(unit.lcns[0], 208);
  EXPECT_EQ(unit.lcns[12], kUncoveredLcn) << "VCN 76 lies past the runs";
  EXPECT_FALSE(unitAt(runs, 0, 80, unit));
}

// "abcabcabcabc": three literals and a back reference of 9 bytes at distance 3.
const std::vector<std::uint8_t> kAbcChunk = {0x05, 0xB0, 0x08, 'a', 'b', 'c', 0x06, 0x20};

TEST(NtfsLznt1, DecodesLiteralsAndOverlappingReferences) {
  std::vector<std::uint8_t> out(8192, 0xEE);
  std::fill(out.begin(), out.end(), 0);
  // The last two arguments select the decoded range wanted, here 8192 bytes from 0. Decoded bytes
  // land at their own offset in `out`, as the stored-chunk case below shows.
  ASSERT_EQ(lznt1Decode(kAbcChunk.data(), kAbcChunk.size(), out.data(), out.size(), 0, 8192), rc::Ok);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 13), std::string("abcabcabcabc") + '\0');

  // A stored chunk must hold exactly 4096 bytes; the next chunk is decoded from 4096 on.
  std::vector<std::uint8_t> stored = {0xFF, 0x3F};
  stored.insert(stored.end(), 4096, 'x');
  stored.insert(stored.end(), kAbcChunk.begin(), kAbcChunk.end());
  std::fill(out.begin(), out.end(), 0);
  // Asking for 4096 bytes from offset 4096 skips the stored chunk, so the decoded "abc..." lands
  // from 4096 on.
  ASSERT_EQ(lznt1Decode(stored.data(), stored.size(), out.data(), out.size(), 4096, 4096), rc::Ok);
  EXPECT_EQ(out[0], 0) << "the first chunk lies outside the wanted range";
  EXPECT_EQ(out[4096 + 3], 'a');
}

// Headers are read little-endian. 0xB003 declares 6 bytes whose first token is a reference with
// nothing decoded before it. 0xB002 declares 5 bytes, leaving one byte for a two-byte reference.
// 0xB040 declares 67 bytes where only 4 exist. 0x3001 declares a stored chunk of 4 bytes instead
// of 4098.
TEST(NtfsLznt1, DamagedChunksFail) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> in;
    ResultCode code;
  } cases[] = {
      {"reference before the chunk start", {0x03, 0xB0, 0x01, 0x00, 0x70, 0}, kBadCompressedChunk},
      {"token cut by the end of the data", {0x02, 0xB0, 0x02, 'a', 0x06}, kTokenCut},
      {"stored size past the data", {0x40, 0xB0, 0x00, 'a'}, kBadCompressedChunk},
      {"short uncompressed chunk", {0x01, 0x30, 'a', 'b'}, kBadCompressedChunk},
      {"reference past the chunk end", {0x04, 0xB0, 0x02, 'a', 0xFF, 0x0F}, kBadCompressedChunk},
  };
  for (const auto& c : cases) {
    // Each case decodes into a fresh 4096-byte buffer and asks for the whole range.
    std::vector<std::uint8_t> out(4096, 0);
    EXPECT_EQ(lznt1Decode(c.in.data(), c.in.size(), out.data(), out.size(), 0, 4096), c.code) << c.what;
  }
}

TEST(NtfsRecords, DataReadsPlainSparseAndCompressedUnits) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // Clusters 300-301 get 2048 bytes of i * 7 cut to a byte, so a read at a wrong offset shows in
  // the comparison.
  std::vector<std::uint8_t> plain(2048);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
  volume.cluster(300, plain);
  volume.cluster(310, kAbcChunk);
  std::vector<std::uint8_t> bad = {0x03, 0xB0, 0x01, 0x00, 0x70, 0};
  volume.cluster(320, bad);
  // Stream "p": a plain unit then a sparse one; "z": a compressed unit (data then sparse
  // clusters); "zz": a compressed unit that does not decode.
  volume.record(kSlot, RecordBuilder()
                           .fileName(5, u"f")
                           .nonResident(0x80, u"p", 0, 31, encodeRuns({{16, 300}, {16, 0, true}}), 32 * 1024, 32 * 1024)
                           .nonResident(0x80, u"z", 0, 15, encodeRuns({{1, 310}, {15, 0, true}}), 16 * 1024, 12)
                           .nonResident(0x80, u"zz", 0, 15, encodeRuns({{1, 320}, {15, 0, true}}), 16 * 1024, 100)
                           .build());
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  FileRecord record(*v->analyser);
  std::uint64_t next = 0;
  ASSERT_EQ(record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(kSlot), next, nullptr), rc::Ok);
  const std::u16string p = u"p", z = u"z", zz = u"zz";
  std::vector<std::uint8_t> buffer(4096, 0xEE);
  // Bytes 1000-2047 come from clusters 300-301. Only those 1048 bytes are compared; the rest of
  // the 2000 fall in clusters the test did not write.
  ASSERT_EQ(record.readData(AttrData, &p, buffer.data(), 1000, 2000, nullptr), 2000u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 1048, plain.begin() + 1000));
  std::fill(buffer.begin(), buffer.end(), 0xEE);
  // 16 KiB + 5 falls in the second unit of "p", its sparse run.
  ASSERT_EQ(record.readData(AttrData, &p, buffer.data(), 16 * 1024 + 5, 3000, nullptr), 3000u);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + 3000, [](std::uint8_t b) { return b == 0; }))
      << "a sparse unit reads as zeros";
  // The unit of "z" holds one data cluster and 15 sparse ones, so it is decoded as LZNT1, up to
  // its data size of 12.
  ASSERT_EQ(record.readData(AttrData, &z, buffer.data(), 0, 12, nullptr), 12u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 12), "abcabcabcabc");
  OperationReport report;
  // The chunk in cluster 320 holds a reference before its start, so the read returns 0 and writes
  // one report line.
  EXPECT_EQ(record.readData(AttrData, &zz, buffer.data(), 0, 100, &report), 0u);
  ASSERT_EQ(report.lines().size(), 1u);
  EXPECT_NE(report.lines()[0].find("85670F10"), std::string::npos) << report.text();
  std::uint64_t size = 0, allocated = 0;
  // sizes returns the data size (12) and the allocated size (16 KiB) exactly as the builder wrote
  // them.
  ASSERT_TRUE(record.sizes(AttrData, &z, size, allocated));
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(allocated, 16u * 1024);
}

TEST(NtfsRecords, ClustersPastTheVolumeAreReportedAndFail) {
  ASSERT_TRUE(resources().load());
  NtfsVolumeBuilder volume;
  // One cluster at LCN 5000, past the end of the builder's volume.
  volume.record(kSlot, RecordBuilder().fileName(5, u"f").nonResident(0x80, u"", 0, 0, encodeRuns({{1, 5000}}), 1024, 1024).build());
  auto v = test::openVolume(volume.bytes());
  ASSERT_TRUE(v);
  FileRecord record(*v->analyser);
  std::uint64_t next = 0;
  ASSERT_EQ(record.loadFromMft(v->analyser->mftRecord(), test::slotOffset(kSlot), next, nullptr), rc::Ok);
  OperationReport report;
  std::vector<std::uint8_t> buffer(1024);
  EXPECT_EQ(record.readData(AttrData, nullptr, buffer.data(), 0, 1024, &report), 0u);
  // The failing read counts one problem among four report entries, and the report text names
  // cluster 5000.
  EXPECT_EQ(report.problemCount(), 1);
  EXPECT_EQ(report.count(), 4) << report.text();
  EXPECT_NE(report.text().find("5000"), std::string::npos);
}

}  // namespace
}  // namespace bravik
