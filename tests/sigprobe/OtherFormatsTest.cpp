// Drawings (DWG, DXF, CADLink), tape-format backups, TrueType fonts, disc images and the
// recognised-only type 0x2A.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

// Each test below passes one of these ids to check, process or typeInfo to pick the format being
// probed.
constexpr std::int32_t kDwg = 0x2E;
constexpr std::int32_t kDxf = 0x2F;
constexpr std::int32_t kCadLink = 0x37;
constexpr std::int32_t kNtBackup = 0x3A;
constexpr std::int32_t kTrueType = 0x3E;
constexpr std::int32_t kDiscImage = 0x3D;
constexpr std::int32_t kWriteDocument = 0x2A;

// The size given to drawings whose end is unknown.
constexpr std::uint64_t kTenMegabytes = 0xA00000;

// Writes the value little-endian, low byte first: 51 at 1032 stores 0x33 at 1032 and 0x00 at 1033;
// the caller must keep both bytes inside `bytes`.
void put16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
// Little-endian like put16, four bytes from `at`: 48 becomes 0x30, 0x00, 0x00, 0x00.
void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}
// Reads back what put32 writes, so 0x30, 0x00, 0x00, 0x00 gives 48.
std::uint32_t le32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}
// Big-endian, high byte first, which is the byte order of the TrueType table directory: 18 becomes
// 0x00, 0x12.
void putBe16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value >> 8);
  bytes[at + 1] = static_cast<std::uint8_t>(value);
}

// The offset of the first occurrence of `text` in `bytes`; fails the test when there is none.
std::size_t offsetOf(const Bytes& bytes, const std::string& text) {
  // std::search returns end() when the text is absent; the failure is recorded, and the returned
  // offset then equals bytes.size().
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(at, bytes.end()) << "no \"" << text << "\"";
  return static_cast<std::size_t>(at - bytes.begin());
}

// `bytes` padded with zeros to 11 MB, past the fixed size of drawings whose end is unknown.
Bytes beyondTenMegabytes(Bytes bytes) {
  // 11 MiB is more than kTenMegabytes (0xA00000), so an expected size of kTenMegabytes is not cut
  // down by the available bytes.
  bytes.resize(11 * 1024 * 1024, 0);
  return bytes;
}

struct SizedSample {
  const char* name;
  std::int32_t type;
  std::uint64_t size;  // 0: the sample's length
};

// Parameterised fixture: each INSTANTIATE_TEST_SUITE_P below runs AreRecognisedAndSizedAlike once
// for every sample it lists.
class SizedSamples : public ::testing::TestWithParam<SizedSample> {};

TEST_P(SizedSamples, AreRecognisedAndSizedAlike) {
  const SizedSample& s = GetParam();
  const Bytes bytes = sample(s.name);
  ASSERT_FALSE(bytes.empty());
  const std::uint64_t size = s.size ? s.size : bytes.size();
  // A disc image's check looks 32 KiB in; its own test covers it.
  if (s.type != kDiscImage) {
    EXPECT_TRUE(check(s.type, bytes));
  }

  const Outcome whole = process(s.type, bytes);
  EXPECT_TRUE(whole.found);
  EXPECT_EQ(whole.size, size);
  // The expected sectors are a single run from sector 0 to the 512-byte sector holding the last
  // byte: a size of 5026 gives (5025) / 512 = 9, so {0, 9}.
  const decltype(whole.sectors) sectors = {{0, (size - 1) / 512}};
  EXPECT_EQ(whole.sectors, sectors);

  // Three different 5000-byte noise tails: the size must not change with any of them, so the
  // processor has to stop at the format's own end rather than at the end of the data.
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const Outcome noisy = process(s.type, withNoise(bytes, 5000, seed));
    EXPECT_TRUE(noisy.found) << "seed " << seed;
    EXPECT_EQ(noisy.size, size) << "seed " << seed;
  }
}

// Test parameter names may hold only letters, digits and underscores, so "cad-dwg-r2000" becomes
// "cad_dwg_r2000".
std::string sampleName(const ::testing::TestParamInfo<SizedSample>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cad, SizedSamples,
                         ::testing::Values(SizedSample{"cad-dwg-r2000", kDwg, 0},
                                           SizedSample{"cad-dwg-r2000-preview-last", kDwg, 0},
                                           SizedSample{"cad-dxf-text", kDxf, 0},
                                           SizedSample{"cad-dxf-binary", kDxf, 0},
                                           SizedSample{"cad-cadlink", kCadLink, 0}),
                         sampleName);
INSTANTIATE_TEST_SUITE_P(NtBackup, SizedSamples,
                         ::testing::Values(SizedSample{"backup-ntbackup", kNtBackup, 0}),
                         sampleName);
// The last table ends 2 bytes before the file: the padding after it is not counted.
INSTANTIATE_TEST_SUITE_P(TrueType, SizedSamples,
                         ::testing::Values(SizedSample{"font-ttf", kTrueType, 5026}), sampleName);
INSTANTIATE_TEST_SUITE_P(DiscImage, SizedSamples,
                         ::testing::Values(SizedSample{"disc-iso", kDiscImage, 0}), sampleName);

// The bytes are held by value, so each case can carry its own changed copy of a sample.
struct Case {
  const char* what;
  Bytes bytes;
  std::uint64_t size;  // 0: refused
};

// For each case, found must be true exactly when a nonzero size is expected, and the size must
// match; a refused case must report size 0.
void expectSizes(std::int32_t type, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const Outcome outcome = process(type, c.bytes);
    EXPECT_EQ(outcome.found, c.size != 0) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

// DWG: the "AC1015" samples have three section locator records from offset 0x19; in
// "cad-dwg-r2000" the last section lies beyond the preview image, in
// "cad-dwg-r2000-preview-last" the image is last.

constexpr std::size_t kImageSeeker = 0x0D;
// The section count field; its records start at kSectionRecords.
constexpr std::size_t kSectionCount = 0x15;
constexpr std::size_t kSectionRecords = 0x19;

TEST(CadDwg, SectionRecordsAndThePreviewImageAreChecked) {
  const Bytes sections = sample("cad-dwg-r2000");
  const Bytes previewLast = sample("cad-dwg-r2000-preview-last");
  ASSERT_GT(sections.size(), 0x40u);
  ASSERT_GT(previewLast.size(), 0x40u);
  auto with32 = [](Bytes bytes, std::size_t at, std::uint32_t value) {
    put32(bytes, at, value);
    return bytes;
  };
  auto withByte = [](Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
  };
  // Records are 9 bytes each, so the third starts at 0x19 + 18 = 0x2B; lastRecord + 5 is a 32-bit
  // field inside it.
  const std::size_t lastRecord = kSectionRecords + 2 * 9;
  // The preview image's position, read from the sample where it is last; its fields at imageSeeker
  // + 16 are changed or cut below.
  const std::uint32_t imageSeeker = le32At(previewLast, kImageSeeker);

  // A seeker of 21 is refused while 22 keeps the sample's size, since the sections still end
  // later; with no records the image's end gives the size; changing the last record's first byte
  // to 3 breaks the record order and is refused.
  expectSizes(kDwg, {
      {"image seeker 21", with32(sections, kImageSeeker, 21), 0},
      {"image seeker 22 lies before the sections' end", with32(sections, kImageSeeker, 22),
       sections.size()},
      {"256 sections", with32(sections, kSectionCount, 256), 0},
      {"a record numbered out of turn", withByte(sections, lastRecord, 3), 0},
      {"no records: the image's end", with32(previewLast, kSectionCount, 0), previewLast.size()},
      {"a section ending past 100 MB",
       with32(sections, lastRecord + 5, 100 * 1024 * 1024), 0},
      {"a preview image ending past 100 MB",
       with32(previewLast, imageSeeker + 16, 100 * 1024 * 1024), 0},
      {"the preview image's length cut off", truncated(previewLast, imageSeeker + 19), 0},
      {"bytes 6 and 7 not zero", withByte(sections, 7, 1), 0},
  });
}

// A drawing without section records is given kTenMegabytes; its bytes are padded past that so the
// cap at the available bytes does not apply.
TEST(CadDwg, OlderVersionsAreGivenTenMegabytes) {
  const Bytes r12 = sample("cad-dwg-r12");
  ASSERT_GE(r12.size(), 8u);
  EXPECT_TRUE(check(kDwg, r12));
  EXPECT_EQ(process(kDwg, beyondTenMegabytes(r12)).size, kTenMegabytes);
  // "AC1011": a version before the one with section records.
  Bytes r11 = r12;
  // Changes the version text, so the older-version rule is tested on a second version string.
  r11[5] = '1';
  EXPECT_EQ(process(kDwg, beyondTenMegabytes(r11)).size, kTenMegabytes);
  // Seven bytes are too few for check to accept.
  EXPECT_FALSE(check(kDwg, truncated(r12, 7)));
}

// DXF

TEST(CadDxf, TheEofGroupEndsTheDrawing) {
  const Bytes text = sample("cad-dxf-text");
  const Bytes binary = sample("cad-dxf-binary");
  ASSERT_GT(text.size(), 30u);
  ASSERT_GT(binary.size(), 30u);
  const std::size_t textEof = offsetOf(text, "EOF\r\n");
  Bytes crOnly = text;
  // textEof + 4 is the line feed after "EOF\r"; replacing it with a space leaves the carriage
  // return alone, which is refused.
  crOnly[textEof + 4] = ' ';

  // A binary drawing must end with exactly two zero bytes after its EOF group: dropping one, or
  // replacing both with noise, is refused.
  expectSizes(kDxf, {
      {"text cut inside its EOF line", truncated(text, textEof + 4), 0},
      {"text with EOF followed by CR and a space", crOnly, 0},
      {"binary without the second zero after EOF", truncated(binary, binary.size() - 1), 0},
      {"binary with noise in place of the zeros after EOF",
       withNoise(truncated(binary, binary.size() - 2), 100), 0},
  });
}

// The third argument limits how many bytes check may read: 22 is enough for both samples, 21 is
// not.
TEST(CadDxf, TheCheckWantsMoreThan21Bytes) {
  for (const char* name : {"cad-dxf-text", "cad-dxf-binary"}) {
    const Bytes bytes = sample(name);
    EXPECT_TRUE(check(kDxf, bytes, 22)) << name;
    EXPECT_FALSE(check(kDxf, bytes, 21)) << name;
  }
}

// CADLink: the offset at 14 (48) and the addition at 18 (16) locate "Cadlink" at 64.

TEST(CadCadLink, WithoutTheEndMarkerTheSizeIsTenMegabytes) {
  const Bytes cadlink = sample("cad-cadlink");
  ASSERT_GT(cadlink.size(), 80u);
  // Dropping the last 8 bytes leaves no end marker.
  const Bytes unended = truncated(cadlink, cadlink.size() - 8);
  EXPECT_EQ(process(kCadLink, beyondTenMegabytes(unended)).size, kTenMegabytes);
}

// The name is found at the offset at 14 plus the addition at 18: 48 + 16 = 64.
TEST(CadCadLink, TheOffsetFieldsLocateTheName) {
  const Bytes cadlink = sample("cad-cadlink");
  ASSERT_GT(cadlink.size(), 80u);
  auto with32 = [&cadlink](std::size_t at, std::uint32_t value) {
    Bytes bytes = cadlink;
    put32(bytes, at, value);
    return bytes;
  };
  // The name moved on by the addition's growth.
  Bytes moved = cadlink;
  // 240 zeros inserted at 64 move the name to 304 = 48 + 256, which the addition changed to 256
  // matches; 257 then misses by one.
  moved.insert(moved.begin() + 64, 240, 0);
  put32(moved, 18, 256);

  // An offset of 49 gives 65, one byte past the name; truncating at 70 cuts the 7-byte name, which
  // needs bytes 64 to 70.
  expectSizes(kCadLink, {
      {"addition 256", moved, moved.size()},
      {"addition 257", with32(18, 257), 0},
      {"offset past the name", with32(14, 49), 0},
      {"offset beyond 0x10000", with32(14, 0x10001), 0},
      {"file ends before the name", truncated(cadlink, 70), 0},
  });
  EXPECT_FALSE(check(kCadLink, with32(14, 0x10000)));
  // Eighteen bytes are enough for the check to accept the sample, seventeen are not.
  EXPECT_TRUE(check(kCadLink, cadlink, 18));
  EXPECT_FALSE(check(kCadLink, cadlink, 17));
}

// NtBackup: TAPE, SSET, VOLB, DIRB, FILE and ESET blocks of 1024 bytes each (FILE takes 3072),
// every one closed by a padding stream.

TEST(NtBackup, TheLastClosedBlockEndsTheBackup) {
  const Bytes backup = sample("backup-ntbackup");
  // Blocks TAPE 0, SSET 1024, VOLB 2048, DIRB 3072, FILE 4096 to 7168 and ESET 7168 to 8192 fill
  // the 8192 bytes.
  ASSERT_EQ(backup.size(), 8192u);
  const std::size_t fileBlock = 4096;
  ASSERT_EQ(std::string(backup.begin() + fileBlock, backup.begin() + fileBlock + 4), "FILE");
  // The low 16 bits of the 32-bit field 8 bytes into the FILE block give the offset of its first
  // stream, here "STAN".
  const std::size_t firstStream = le32At(backup, fileBlock + 8) & 0xFFFF;
  const std::size_t stan = fileBlock + firstStream;
  ASSERT_EQ(std::string(backup.begin() + stan, backup.begin() + stan + 4), "STAN");
  auto changed = [&backup](std::size_t at, std::uint8_t value) {
    Bytes bytes = backup;
    bytes[at] = value;
    return bytes;
  };
  Bytes hugeStream = backup;
  // The stream's size as two 32-bit halves: low 0 and high 25, so 25 × 2^32 bytes.
  put32(hugeStream, stan + 8, 0);
  put32(hugeStream, stan + 12, 25);
  const Bytes fromFirstPadding(backup.begin() + static_cast<std::ptrdiff_t>(offsetOf(backup, "SPAD")),
                               backup.end());
  Bytes shortHeader = backup;
  // The SSET block at 1024 gets a first stream offset of 51, which the test expects to end the
  // backup at 1024.
  put16(shortHeader, 1024 + 8, 51);

  // When the FILE block is cut, damaged or holds a bad stream, the backup ends at the last whole
  // block before it, 4096; cut inside the first block, or starting at a padding stream, nothing is
  // found.
  expectSizes(kNtBackup, {
      {"cut inside the FILE block", truncated(backup, fileBlock + 100), fileBlock},
      {"cut inside the first block", truncated(backup, 1000), 0},
      {"a stream id in lower case", changed(stan, 's'), fileBlock},
      {"a stream of 25 x 2^32 bytes", hugeStream, fileBlock},
      {"first stream offset 51", shortHeader, 1024},
      {"a damaged block id", changed(fileBlock, 'x'), fileBlock},
      {"a stream where the first block should be", fromFirstPadding, 0},
  });
}

// Every id listed is accepted at offset 0, but a backup starting with a FILE block is refused, as
// is a check given only 31 bytes.
TEST(NtBackup, TheCheckTakesEveryBlockIdButFile) {
  const Bytes backup = sample("backup-ntbackup");
  ASSERT_GE(backup.size(), 32u);
  for (const char* id : {"TAPE", "SSET", "VOLB", "DIRB", "CFIL", "ESPB", "ESET", "EOTM", "SFMB"}) {
    Bytes bytes = backup;
    std::copy(id, id + 4, bytes.begin());
    EXPECT_TRUE(check(kNtBackup, bytes)) << id;
  }
  Bytes file = backup;
  std::copy_n("FILE", 4, file.begin());
  EXPECT_FALSE(check(kNtBackup, file));
  EXPECT_FALSE(check(kNtBackup, backup, 31));
}

// TrueType: the sample has 18 tables; the first (GDEF) ends at 4446.

TEST(TrueType, TheTableDirectoryLocatesTheEnd) {
  const Bytes font = sample("font-ttf");
  // The directory is a 12-byte header followed by 16 bytes per table, so 18 tables need more than
  // 300 bytes.
  ASSERT_GT(font.size(), 12u + 18 * 16);
  // Writes the table count at 4, searchRange at 6 and rangeShift at 10, big-endian.
  auto withDirectory = [&font](std::uint16_t tables, std::uint16_t searchRange,
                               std::uint16_t rangeShift) {
    Bytes bytes = font;
    putBe16(bytes, 4, tables);
    putBe16(bytes, 6, searchRange);
    putBe16(bytes, 10, rangeShift);
    return bytes;
  };
  // For one table 16 and 0 agree with the count; for 18 tables TrueType's rule gives searchRange
  // 16 × 16 = 256 and rangeShift 18 × 16 − 256 = 32, so 16 disagrees; cutting at 12 + 17 × 16 + 8
  // ends the directory halfway through the 18th record.
  expectSizes(kTrueType, {
      {"only the first table counted", withDirectory(1, 16, 0), 4446},
      {"no tables", withDirectory(0, 0, 0), 0},
      {"search fields disagree with the count", withDirectory(18, 256, 16), 0},
      {"directory cut short", truncated(font, 12 + 17 * 16 + 8), 0},
  });
  EXPECT_FALSE(check(kTrueType, withDirectory(18, 256, 16)));
  // Eleven bytes do not hold the 12-byte header.
  EXPECT_FALSE(check(kTrueType, font, 11));
}

// Disc image: the primary volume descriptor at 32 KiB states the volume's size in 2048-byte
// blocks.

constexpr std::size_t kDescriptor = 0x8000;

TEST(DiscImage, TheCheckFindsTheDescriptor32KiBIntoTheImage) {
  const Bytes iso = sample("disc-iso");
  ASSERT_GT(iso.size(), kDescriptor + 2048);
  const Bytes descriptor(iso.begin() + kDescriptor, iso.end());
  std::uint32_t startOffset = 0;
  // Given only the bytes from the descriptor on, check reports startOffset 0x8000: the format
  // starts 32 KiB before the bytes it matched.
  EXPECT_TRUE(check(kDiscImage, descriptor, 2048, &startOffset));
  EXPECT_EQ(startOffset, kDescriptor);
  EXPECT_FALSE(check(kDiscImage, descriptor, 6));
  // A refused check resets startOffset to 0, overwriting the 0x8000 from the call above.
  EXPECT_FALSE(check(kDiscImage, iso, 4096, &startOffset));
  EXPECT_EQ(startOffset, 0u);
}

TEST(DiscImage, TheVolumeSizeIsCappedAtTheAvailableBytes) {
  const Bytes iso = sample("disc-iso");
  ASSERT_GT(iso.size(), kDescriptor + 2048);
  auto withBlocks = [&iso](std::uint32_t blocks) {
    Bytes bytes = iso;
    // The volume size in 2048-byte blocks, as a 32-bit little-endian field 80 bytes into the
    // descriptor.
    put32(bytes, kDescriptor + 80, blocks);
    return bytes;
  };
  // 34815 is 0x8000 + 2047, one byte short of a whole descriptor, and is refused; 17 blocks (34816
  // bytes) run just past the descriptor and are taken, while 16 blocks (32768) end where the
  // descriptor starts and are refused.
  expectSizes(kDiscImage, {
      {"cut at 40000 bytes", truncated(iso, 40000), 40000},
      {"cut at 34815 bytes", truncated(iso, 34815), 0},
      {"17 blocks", withBlocks(17), 17 * 2048},
      {"16 blocks", withBlocks(16), 0},
      {"descriptor cut short", truncated(iso, kDescriptor + 882), 0},
      {"the descriptor at the reader's start, not 32 KiB in",
       Bytes(iso.begin() + kDescriptor, iso.end()), 0},
  });
}

// Type 0x2A

TEST(WriteDocument, IsRecognisedAndNeverSized) {
  // The check accepts these six bytes but not the first two swapped, nor a single byte.
  const Bytes bytes = {0x31, 0xBE, 0x00, 0x00, 0xAB, 0x00};
  EXPECT_TRUE(check(kWriteDocument, bytes));
  EXPECT_FALSE(check(kWriteDocument, {0xBE, 0x31, 0x00, 0x00}));
  EXPECT_FALSE(check(kWriteDocument, bytes, 1));
  // The type has no processor, so process never finds it, even with data following.
  EXPECT_EQ(typeInfo(kWriteDocument).processor, nullptr);
  EXPECT_FALSE(process(kWriteDocument, withNoise(bytes, 4096)).found);
}

}  // namespace
}  // namespace sigprobe::test
