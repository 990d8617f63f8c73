// The parts of the FAT analyser on hand-built bytes: geometry, times, names, the entry check
// and the parsing of directory entries with their long names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "fs/fat/DosTime.h"
#include "fs/fat/FatDirEntry.h"
#include "fs/fat/FatDirectoryParser.h"
#include "fs/fat/FatGeometry.h"
#include "fs/fat/FatNames.h"
#include "base/Endian.h"

namespace bravik {
namespace {

// A boot sector with one reserved sector, one FAT of one sector, no fixed root and `total`
// sectors, so that the data area holds total - 2 clusters of one sector.
std::vector<std::uint8_t> bootSector(std::uint32_t total) {
  std::vector<std::uint8_t> b(512, 0);
  putLe16(b.data() + 11, 512);
  b[13] = 1;
  putLe16(b.data() + 14, 1);
  b[16] = 1;
  putLe16(b.data() + 22, 1);
  putLe32(b.data() + 32, total);
  return b;
}

TEST(FatGeometry, TypeFollowsTheDataClusterCount) {
  const struct {
    std::uint32_t clusters;
    std::uint32_t bits;
  } cases[] = {{4084, 12}, {4085, 16}, {65524, 16}, {65525, 32}};
  for (const auto& c : cases) {
    FatGeometry g;
    ASSERT_EQ(readFatGeometry(bootSector(2 + c.clusters).data(), g), FatGeometryError::None);
    EXPECT_EQ(g.fatBits, c.bits) << c.clusters;
    EXPECT_EQ(g.clusterCount, c.clusters);
    EXPECT_EQ(g.firstDataSector, 2u);
    EXPECT_EQ(g.sectorOf(2), 2u);
    EXPECT_EQ(g.sectorOf(5), 5u);
  }
}

TEST(FatGeometry, Fat16TakesTheFatSizeFromTheShortFieldOnly) {
  std::vector<std::uint8_t> b = bootSector(2 + 5000);
  putLe16(b.data() + 22, 0);
  putLe32(b.data() + 36, 100);  // a FAT32 field: ignored once the width is known to be 16
  putLe16(b.data() + 17, 512);
  FatGeometry g;
  ASSERT_EQ(readFatGeometry(b.data(), g), FatGeometryError::None);
  EXPECT_EQ(g.sectorsPerFat, 0u);
  EXPECT_EQ(g.rootDirSectors, 32u);
  EXPECT_EQ(g.firstDataSector, 1u + 32u);
}

TEST(FatGeometry, HostileValuesAreRefusedOrBounded) {
  FatGeometry g;
  std::vector<std::uint8_t> b = bootSector(1000);
  putLe16(b.data() + 11, 0);
  EXPECT_EQ(readFatGeometry(b.data(), g), FatGeometryError::SectorSize);
  putLe16(b.data() + 11, 1000);
  EXPECT_EQ(readFatGeometry(b.data(), g), FatGeometryError::SectorSize);
  b = bootSector(1000);
  b[13] = 0;
  EXPECT_EQ(readFatGeometry(b.data(), g), FatGeometryError::ClusterSize);
  // More clusters than a FAT32 entry can name: the count stops at the highest usable number.
  b = bootSector(0xFFFFFFFF);
  ASSERT_EQ(readFatGeometry(b.data(), g), FatGeometryError::None);
  EXPECT_EQ(g.clusterCount, 0x0FFFFFF5u);
  EXPECT_FALSE(g.isEnd(g.highestCluster()));
  EXPECT_FALSE(g.isBad(g.highestCluster()));
  // Metadata larger than the volume: no data clusters at all.
  b = bootSector(10);
  putLe16(b.data() + 22, 50);
  ASSERT_EQ(readFatGeometry(b.data(), g), FatGeometryError::None);
  EXPECT_EQ(g.clusterCount, 0u);
}

class DosTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool hadTz_ = false;
};

constexpr std::uint64_t kTicks = 10000000;
constexpr std::uint64_t k2024 = (1704067200ull + 11644473600ull) * kTicks;  // 2024-01-01 UTC

TEST_F(DosTimeTest, FieldsBecomeUtcFileTimes) {
  const std::uint16_t date = (44 << 9) | (1 << 5) | 1;  // 2024-01-01
  EXPECT_EQ(dosTimeToFileTime(date, 0, 0), k2024);
  const std::uint16_t time = (13 << 11) | (5 << 5) | 7;  // 13:05:14
  EXPECT_EQ(dosTimeToFileTime(date, time, 0), k2024 + (13 * 3600 + 5 * 60 + 14) * kTicks);
  EXPECT_EQ(dosTimeToFileTime(date, time, 150), k2024 + (13 * 3600 + 5 * 60 + 15) * kTicks);
  const std::uint16_t leap = (44 << 9) | (2 << 5) | 29;  // 2024-02-29 exists
  EXPECT_EQ(dosTimeToFileTime(leap, 0, 0), k2024 + 59 * 86400 * kTicks);
}

TEST_F(DosTimeTest, ImpossibleDatesGiveTheCurrentTime) {
  const struct {
    std::uint16_t date, time;
  } cases[] = {
      {0, 0},                                    // month 0, day 0
      {(43 << 9) | (2 << 5) | 29, 0},            // 2023-02-29
      {(44 << 9) | (13 << 5) | 1, 0},            // month 13
      {(44 << 9) | (1 << 5) | 1, 24 << 11},      // hour 24
      {(44 << 9) | (1 << 5) | 1, (60 << 5)},     // minute 60
      {(44 << 9) | (1 << 5) | 1, 30},            // second 60
  };
  for (const auto& c : cases) {
    const std::uint64_t before = fileTimeNow();
    const std::uint64_t got = dosTimeToFileTime(c.date, c.time, 0);
    EXPECT_GE(got, before) << c.date << " " << c.time;
    EXPECT_LE(got, fileTimeNow());
  }
}

TEST(FatNames, ConversionsReplaceButNeverDrop) {
  const char16_t pair[] = {u'a', 0xD83D, 0xDE00, u'b'};
  EXPECT_EQ(utf16ToUtf8(pair, 4), "a\xF0\x9F\x98\x80" "b");
  const char16_t lone[] = {u'a', 0xDC00, u'b', 0xD800};
  EXPECT_EQ(utf16ToUtf8(lone, 4), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  const std::uint8_t oem[] = {'A', 0x81, 0xE5, 0xFF};
  EXPECT_EQ(oemToUtf8(oem, 4), "A\xC3\xBC\xCF\x83\xC2\xA0");  // A ü σ no-break space
  EXPECT_EQ(shortNameChecksum(reinterpret_cast<const std::uint8_t*>("README  TXT")), 0x73);
}

// Builds a directory cluster entry by entry.
class Directory {
 public:
  // A short entry: `name11` is the 11 name bytes as stored.
  Directory& entry(const char* name11, std::uint8_t attributes = 0x20, std::uint32_t cluster = 5,
                   std::uint32_t size = 10, std::uint8_t caseFlags = 0) {
    std::uint8_t* e = next();
    std::memcpy(e, name11, 11);
    e[11] = attributes;
    e[12] = caseFlags;
    putLe16(e + 16, (44 << 9) | (1 << 5) | 1);
    putLe16(e + 24, (44 << 9) | (1 << 5) | 1);
    putLe16(e + 20, static_cast<std::uint16_t>(cluster >> 16));
    putLe16(e + 26, static_cast<std::uint16_t>(cluster));
    putLe32(e + 28, size);
    return *this;
  }
  // The long-name entries of `name` for the short name `name11`, last part first; `deleted`
  // writes them as deletion leaves them, `checksum` overrides the right one.
  Directory& longName(const std::u16string& name, const char* name11, bool deleted = false,
                      int checksum = -1) {
    const std::uint8_t sum = checksum >= 0 ? static_cast<std::uint8_t>(checksum)
                                           : shortNameChecksum(reinterpret_cast<const std::uint8_t*>(name11));
    std::u16string padded = name;
    if (padded.size() % 13) padded.push_back(0);
    while (padded.size() % 13) padded.push_back(0xFFFF);
    const std::size_t parts = padded.size() / 13;
    static constexpr int offsets[] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    for (std::size_t p = parts; p-- > 0;) {
      std::uint8_t* e = next();
      e[0] = deleted ? 0xE5 : static_cast<std::uint8_t>((p + 1) | (p + 1 == parts ? 0x40 : 0));
      e[11] = 0x0F;
      e[13] = sum;
      for (int i = 0; i < 13; ++i) putLe16(e + offsets[i], padded[p * 13 + i]);
    }
    return *this;
  }
  std::vector<FatEntryInfo> parse(FatParseEnd* end = nullptr) {
    LongNameState names;
    std::vector<FatEntryInfo> out;
    const FatParseEnd e = parseDirectoryEntries(bytes_.data(), bytes_.size(), names, 1000, 0xFFFF,
                                                [&](const FatEntryInfo& i) {
                                                  out.push_back(i);
                                                  return true;
                                                });
    if (end) *end = e;
    return out;
  }
  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::uint8_t* next() {
    bytes_.resize(bytes_.size() + 32, 0);
    return bytes_.data() + bytes_.size() - 32;
  }
  std::vector<std::uint8_t> bytes_;
};

std::vector<std::string> names(const std::vector<FatEntryInfo>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name + (e.deleted ? " *" : ""));
  return out;
}

TEST(FatDirectoryParser, NamesOfLiveAndDeletedEntries) {
  Directory d;
  d.longName(u"A long name with more than thirteen characters.txt", "ALONGN~1TXT")
      .entry("ALONGN~1TXT")
      .longName(u"Déjà vu.txt", "DJVU~1  TXT", true)
      .entry("\xE5JVU~1  TXT")
      .entry("\xE5ONE    TXT")                       // deleted, no long name
      .longName(u"dropped.txt", "DROPPED TXT", false, 0x11)
      .entry("DROPPED TXT")                         // checksum mismatch: the short name stays
      .longName(u"photo.jp", "PHOTO   JPG")
      .entry("PHOTO   JPG")                         // a long extension cut short
      .entry("BRAVIK     ", 0x08)                   // volume label
      .entry("README  TXT", 0x20, 6, 1, 0x18)       // stored upper case, shown lower
      .entry("\x05" "BC     TXT")                   // first byte 0xE5 stored as 0x05
      .entry("SUB        ", 0x10, 9, 0)
      .entry(".          ", 0x10, 9, 0);
  EXPECT_EQ(names(d.parse()),
            (std::vector<std::string>{"A long name with more than thirteen characters.txt",
                                      "D\xC3\xA9j\xC3\xA0 vu.txt *", "?ONE.TXT *", "DROPPED.TXT",
                                      "photo.JPG", "readme.txt", "\xCF\x83" "BC.TXT", "SUB", "."}));
}

TEST(FatDirectoryParser, DeletedShortNameTakesTheLongNamesFirstLetter) {
  EXPECT_EQ(fatShortName(reinterpret_cast<const std::uint8_t*>("\xE5OTES   TXT\x20\x18"), u'n'), "notes.txt");
  EXPECT_EQ(fatShortName(reinterpret_cast<const std::uint8_t*>("\xE5OTES   TXT\x20\x00"), u'N'), "NOTES.TXT");
  EXPECT_EQ(repairExtension("photo.jp", "PHOTO.JPG"), "photo.JPG");
  EXPECT_EQ(repairExtension("photo.jpeg", "PHOTO.JPE"), "photo.jpeg");
  EXPECT_EQ(repairExtension("photo", "PHOTO.JPG"), "photo");
}

TEST(FatDirectoryParser, EntryFieldsAndEnds) {
  Directory d;
  d.entry("FILE    BIN", 0x20, 0x00120034, 12345).entry("DIR        ", 0x10, 7, 0);
  d.bytes().resize(d.bytes().size() + 32, 0);  // end of entries
  d.entry("AFTER   TXT");
  FatParseEnd end;
  auto entries = d.parse(&end);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(end, FatParseEnd::ClusterDone);
  EXPECT_EQ(entries[0].firstCluster, 0x34u);  // masked to 16 bits
  EXPECT_EQ(entries[0].size, 12345u);
  EXPECT_FALSE(entries[0].directory);
  EXPECT_TRUE(entries[1].directory);

  // An unusable entry ends the directory: nothing after it is taken.
  const char* unusable[] = {" SPACE  TXT", "BAD*NAMETXT", "AB.C    TXT", "CTRL\x01   TXT"};
  for (const char* name : unusable) {
    Directory u;
    u.entry("GOOD    TXT").entry(name).entry("LATER   TXT");
    auto got = u.parse(&end);
    EXPECT_EQ(end, FatParseEnd::DirectoryEnded) << name;
    EXPECT_EQ(names(got), std::vector<std::string>{"GOOD.TXT"}) << name;
  }
  Directory far;  // a first cluster beyond the volume
  far.entry("FAR     TXT", 0x20, 1001);
  EXPECT_TRUE(far.parse(&end).empty());
  Directory sized;  // a live directory with a size
  sized.entry("DIR        ", 0x10, 7, 512);
  EXPECT_TRUE(sized.parse(&end).empty());
}

TEST(FatDirEntry, DirectoryClustersAreRecognised) {
  Directory dots;
  dots.entry(".          ", 0x10, 9, 0).entry("..         ", 0x10, 0, 0);
  dots.bytes().resize(512, 0);
  EXPECT_FALSE(fatentry::looksLikeDirectory(dots.bytes().data(), 512, 1000, 0xFFFF));
  Directory full = dots;
  full.bytes().resize(64);
  full.longName(u"some file.txt", "SOMEFI~1TXT").entry("SOMEFI~1TXT", 0x20, 12, 100);
  full.bytes().resize(512, 0);
  std::uint32_t named = 0;
  EXPECT_TRUE(fatentry::looksLikeDirectory(full.bytes().data(), 512, 1000, 0xFFFF, &named));
  EXPECT_EQ(named, 1u);
  full.bytes()[480] = 'X';  // something after the end of the entries
  EXPECT_FALSE(fatentry::looksLikeDirectory(full.bytes().data(), 512, 1000, 0xFFFF));
  std::vector<std::uint8_t> text(512, 'a');
  EXPECT_FALSE(fatentry::looksLikeDirectory(text.data(), 512, 1000, 0xFFFF));
}

}  // namespace
}  // namespace bravik
