// Compound documents (Word, Excel, Project, PowerPoint, Family Tree): the root entry's class id
// tells the types apart, and the sectors that the header and the allocation table name give
// the size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

constexpr std::int32_t kWord = 0x12;
constexpr std::int32_t kExcel = 0x14;
constexpr std::int32_t kProject = 0x15;
constexpr std::int32_t kPowerPoint = 0x16;
constexpr std::int32_t kFamilyTree = 0x36;
constexpr std::int32_t kCompoundTypes[] = {kWord, kExcel, kProject, kPowerPoint, kFamilyTree};

struct Document {
  const char* sample;
  std::int32_t typeId;
};
constexpr Document kDocuments[] = {{"word.doc", kWord},
                                   {"excel.xls", kExcel},
                                   {"project.mpp", kProject},
                                   {"powerpoint.ppt", kPowerPoint},
                                   {"familytree.ftw", kFamilyTree}};

// The samples' layout: 512-byte sectors after the header; the allocation table in sector 0,
// the directory in sector 9 (its root entry at byte 5120, past a 4 KiB cluster) and streams in
// sectors 1-8 and 10-17.
constexpr std::size_t kRootEntry = 5120;
constexpr std::size_t kClassIdTail = kRootEntry + 81;
constexpr std::size_t kTable = 512;
constexpr std::uint64_t kSampleSectors = 18;
constexpr std::uint64_t kSampleLength = 512 + kSampleSectors * 512;
// The sectors the header names before the table is read: the directory's sector and one.
constexpr std::uint64_t kHeaderSectors = 10;

// The size rule: the header, the named sectors and one more sector.
constexpr std::uint64_t ruleSize(std::uint64_t sectors) { return 512 + sectors * 512 + 512; }

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::int32_t> compoundTypesAccepting(const Bytes& bytes, std::uint32_t clusterSize) {
  std::vector<std::int32_t> types;
  for (const std::int32_t type : kCompoundTypes)
    if (check(type, bytes, clusterSize)) types.push_back(type);
  return types;
}

TEST(OleCheck, TypeFollowsTheRootEntrysClassIdWhenTheBytesReachIt) {
  for (const Document& doc : kDocuments) {
    SCOPED_TRACE(doc.sample);
    const Bytes bytes = sample(doc.sample);
    ASSERT_EQ(bytes.size(), kSampleLength);
    // The root entry and the 128 bytes from it: the class id decides.
    EXPECT_EQ(compoundTypesAccepting(bytes, kRootEntry + 128),
              std::vector<std::int32_t>{doc.typeId});
    // One byte short of that: every compound type takes the file.
    EXPECT_EQ(compoundTypesAccepting(bytes, kRootEntry + 127),
              std::vector<std::int32_t>(std::begin(kCompoundTypes), std::end(kCompoundTypes)));
    std::uint32_t startOffset = 1;
    EXPECT_TRUE(check(doc.typeId, bytes, 4096, &startOffset));
    EXPECT_EQ(startOffset, 0u);
    EXPECT_TRUE(compoundTypesAccepting(bytes, 511).empty());
  }
}

TEST(OleCheck, PowerPointTakesEachOfItsClassIds) {
  struct Case {
    std::uint8_t tail[3];
    bool accepted;
  };
  const Case cases[] = {{{0x8D, 0x81, 0x64}, true},
                        {{0xAE, 0x7B, 0xEA}, true},
                        {{0x48, 0x04, 0x00}, true},
                        {{0x48, 0x04, 0x01}, false},
                        {{0x09, 0x02, 0x00}, false}};
  const Bytes original = sample("powerpoint.ppt");
  ASSERT_EQ(original.size(), kSampleLength);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.tail, c.tail + 3)));
    Bytes bytes = original;
    std::copy(c.tail, c.tail + 3, bytes.begin() + kClassIdTail);
    EXPECT_EQ(check(kPowerPoint, bytes, 8192), c.accepted);
    EXPECT_EQ(process(kPowerPoint, bytes).found, c.accepted);
  }
}

TEST(OleCheck, WordAndExcelTakeTheirOlderFormatsByTheFirstBytes) {
  struct Case {
    std::vector<std::uint8_t> start;
    bool word;
    bool excel;
  };
  const Case cases[] = {
      {{0x9B, 0xA5}, true, false},         {{0xDB, 0xA5}, true, false},
      {{0xFE, 0x37}, true, false},         {{0x09, 0x00, 0x04, 0x00}, false, true},
      {{0x09, 0x04}, false, true},         {{0x09, 0x00, 0x04, 0x01}, false, false},
      {{0x9B, 0xA6}, false, false},        {{0xD0, 0xCF, 0x11, 0xE0}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.start));
    Bytes bytes = c.start;
    bytes.resize(1024, 0x20);
    EXPECT_EQ(check(kWord, bytes), c.word);
    EXPECT_EQ(check(kExcel, bytes), c.excel);
    EXPECT_FALSE(check(kProject, bytes));
    EXPECT_FALSE(check(kPowerPoint, bytes));
    EXPECT_FALSE(check(kFamilyTree, bytes));
  }
}

TEST(OleProcessor, EachTypeTakesOnlyItsOwnClassId) {
  for (const Document& doc : kDocuments) {
    const Bytes bytes = withNoise(sample(doc.sample), 4096);
    for (const std::int32_t type : kCompoundTypes) {
      SCOPED_TRACE(std::string(doc.sample) + " as type " + std::to_string(type));
      EXPECT_EQ(process(type, bytes).found, type == doc.typeId);
    }
  }
}

TEST(OleProcessor, RootEntryNamedOtherwiseSkipsTheClassIdTest) {
  Bytes bytes = withNoise(sample("word.doc"), 4096);
  bytes[kRootEntry + 18] = 'z';  // "Root Entrz"
  for (const std::int32_t type : kCompoundTypes) {
    SCOPED_TRACE(type);
    EXPECT_EQ(process(type, bytes).size, ruleSize(kSampleSectors));
  }
}

TEST(OleProcessor, SizeIsTheNamedSectorsPlusOneCappedAtTheAvailableBytes) {
  for (const Document& doc : kDocuments) {
    SCOPED_TRACE(doc.sample);
    const Bytes bytes = sample(doc.sample);
    // The rule's size runs one sector past the file: alone in the searched area the file is
    // capped at its length; followed by other data it takes that sector too.
    const Outcome alone = process(doc.typeId, bytes);
    ASSERT_TRUE(alone.found);
    EXPECT_EQ(alone.size, kSampleLength);
    for (const std::size_t noise : {512u, 4096u, 100000u}) {
      const Outcome followed = process(doc.typeId, withNoise(bytes, noise));
      ASSERT_TRUE(followed.found);
      EXPECT_EQ(followed.size, ruleSize(kSampleSectors));
      ASSERT_EQ(followed.sectors.size(), 1u);
      EXPECT_EQ(followed.sectors[0],
                std::make_pair(std::uint64_t{0}, ruleSize(kSampleSectors) / 512 - 1));
    }
  }
}

TEST(OleProcessor, TruncatedFileFailsBeforeItsRootEntryAndIsCappedAfter) {
  struct Case {
    std::size_t length;
    std::uint64_t size;  // 0: refused
  };
  const Case cases[] = {{511, 0}, {512, 0}, {kRootEntry + 127, 0},
                        {kRootEntry + 128, kRootEntry + 128}, {kSampleLength - 1, kSampleLength - 1}};
  const Bytes bytes = sample("excel.xls");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Outcome outcome = process(kExcel, truncated(bytes, c.length));
    EXPECT_EQ(outcome.found, c.size != 0);
    EXPECT_EQ(outcome.size, c.size);
  }
}

// A header or table field changed, and the sector count the walk then arrives at (the size is
// capped at the available bytes).
struct FieldCase {
  const char* what;
  std::size_t offset;
  std::uint32_t value;
  std::uint64_t sectors;  // 0: refused
};

TEST(OleProcessor, HeaderAndTableFieldsSetTheSectorCount) {
  const FieldCase cases[] = {
      // Entries of a free sector, read after every entry in use.
      {"table entry out of range", kTable + 4 * 30, 0x200000, kHeaderSectors},
      {"highest damaged table entry", kTable + 4 * 30, 0xFFFFFFEF, kHeaderSectors},
      {"table marker", kTable + 4 * 30, 0xFFFFFFF0, kSampleSectors},
      {"highest sector number", kTable + 4 * 30, 0x1FFFFF, 0x200000},
      {"table entry naming a later sector", kTable + 4 * 17, 24, 25},
      {"listed table sector passed over", 76 + 4, 0xFFFFFFF1, kSampleSectors},
      {"listed table sector at the marker base", 76 + 4, 0xFFFFFFF0, kHeaderSectors},
      {"listed table sector out of range", 76 + 4, 0x200000, kHeaderSectors},
      {"listed table sector past the available bytes", 76 + 4, 40, kHeaderSectors},
      {"first listed table sector out of range", 76, 0x200000, kHeaderSectors},
      {"mini table's end", 60, 20, 20},
      {"table extension's end", 68, 30, 30},
      {"mini table start out of range", 60, 0x200000, kSampleSectors},
      {"directory sector at the range's end", 48, 0x200000, 0},
      {"directory sector a marker", 48, 0xFFFFFFF0, 0},
      {"sector shift below 5", 30, 0x00060004, 0},
      {"sector shift above 16", 30, 0x00060011, 0},
      {"signature", 4, 0, 0},
  };
  const Bytes original = withNoise(sample("word.doc"), 8192);
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = original;
    put32(bytes, c.offset, c.value);
    const Outcome outcome = process(kWord, bytes);
    EXPECT_EQ(outcome.found, c.sectors != 0);
    const std::uint64_t size = std::min<std::uint64_t>(ruleSize(c.sectors), bytes.size());
    EXPECT_EQ(outcome.size, c.sectors == 0 ? 0 : size);
  }
}

TEST(OleProcessor, MiniTableAndExtensionCountsRaiseTheSectorCount) {
  struct Case {
    std::uint32_t start;
    std::uint32_t count;
    std::uint64_t sectors;  // 0: refused
  };
  const Case cases[] = {{20, 2, 22}, {4, 3, kSampleSectors}, {0x1FFFFE, 1, 0x1FFFFF},
                        {0x1FFFFF, 1, 0}, {0x200000, 0x10000000, kSampleSectors}};
  const Bytes original = withNoise(sample("word.doc"), 8192);
  for (const std::size_t field : {60u, 68u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(field) + ": " + std::to_string(c.start) + "+" +
                   std::to_string(c.count));
      Bytes bytes = original;
      put32(bytes, field, c.start);
      put32(bytes, field + 4, c.count);
      const Outcome outcome = process(kWord, bytes);
      EXPECT_EQ(outcome.found, c.sectors != 0);
      const std::uint64_t size = std::min<std::uint64_t>(ruleSize(c.sectors), bytes.size());
      EXPECT_EQ(outcome.size, c.sectors == 0 ? 0 : size);
    }
  }
}

TEST(OleProcessor, SizePastTheAvailableBytesFallsBackToTenMegabytes) {
  // A table entry naming sector 0x1FFFE: the rule's size is 64 MiB.
  Bytes document = sample("word.doc");
  put32(document, kTable + 4 * 17, 0x1FFFE);
  struct Case {
    std::size_t available;
    std::uint64_t size;
  };
  const Case cases[] = {{kSampleLength + 4096, kSampleLength + 4096},
                        {0x9FFFFF, 0x9FFFFF},
                        {0xA00000, 0xA00000},
                        {0xA00001, 0xA00000},
                        {0x1000000, 0xA00000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available);
    Bytes bytes = document;
    bytes.resize(c.available, 0x5A);
    const Outcome outcome = process(kWord, bytes);
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.size, c.size);
  }
}

}  // namespace
}  // namespace sigprobe::test
