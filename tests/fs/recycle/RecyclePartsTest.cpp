// The recycle-bin parsers on hand-built bytes: INFO2 headers and records, both $I versions,
// former names, and the phases of the search of free clusters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Endian.h"
#include "base/Utf16Text.h"
#include "fs/recycle/Info2Record.h"
#include "fs/recycle/RecycleIndexFile.h"
#include "fs/recycle/RecycleNames.h"
#include "fs/recycle/RecycleRecordSearch.h"

namespace bravik::recycle {
namespace {

// Writes at most `room` UTF-16 units of `text`.
void putUtf16(std::uint8_t* at, const std::string& text, std::size_t room) {
  const std::u16string units = utf8ToUtf16(text);
  for (std::size_t i = 0; i < std::min(units.size(), room); ++i) putLe16(at + 2 * i, units[i]);
}

// An 800-byte record; `ansi` and `unicode` may be empty.
std::vector<std::uint8_t> record(std::uint32_t number, std::uint32_t drive, const std::string& ansi,
                                 const std::string& unicode, std::uint32_t kind = 0) {
  std::vector<std::uint8_t> r(kInfo2RecordBytes, 0);
  std::memcpy(r.data(), ansi.data(), std::min<std::size_t>(ansi.size(), 259));
  putLe32(r.data() + 260, number);
  putLe32(r.data() + 264, drive);
  putLe64(r.data() + 268, 133485264000000000ull);
  putLe32(r.data() + 276, 1234);
  // The UTF-16 path fills at most the bytes up to the kind word.
  putUtf16(r.data() + 280, unicode, (796 - 280) / 2);
  putLe32(r.data() + 796, kind);
  return r;
}

TEST(Info2Header, AcceptsOnly800ByteRecords) {
  struct Case {
    std::size_t size;
    std::uint32_t recordSize;
    ResultCode expected;
  } cases[] = {{20, 800, rc::Ok}, {4096, 800, rc::Ok}, {20, 280, kBadInfo2RecordSize},
               {20, 0, kBadInfo2RecordSize}, {19, 800, kShortRecycleIndex}, {0, 800, kShortRecycleIndex}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> header(20, 0);
    putLe32(header.data() + 12, c.recordSize);
    std::uint32_t found = 0;
    EXPECT_EQ(checkInfo2Header(header.data(), c.size, found), c.expected) << c.size << " " << c.recordSize;
    if (c.size >= 20) {
      EXPECT_EQ(found, c.recordSize);
    }
  }
}

TEST(Info2Record, TakesTheUtf16PathAndTheFieldsAsStored) {
  auto r = record(7, 2, "C:\\docs\\a.txt", "C:\\docs\\Übersicht.txt", 0x10);
  Info2Record out;
  ASSERT_TRUE(readInfo2Record(r.data(), out));
  EXPECT_EQ(out.number, 7u);
  EXPECT_EQ(out.letter, 'C');
  EXPECT_EQ(out.size, 1234u);
  EXPECT_EQ(out.kind, 0x10u);
  EXPECT_EQ(out.deletionTime, 133485264000000000ull);
  EXPECT_EQ(out.path, "C:\\docs\\Übersicht.txt");
}

TEST(Info2Record, FallsBackToTheCodePagePathAndRestoresItsLetter) {
  // The entry left the bin: the first byte of the code-page path is 0, and there is no UTF-16
  // path to take instead.
  auto r = record(3, 3, std::string("\0:\\old\\left.txt", 15), "");
  Info2Record out;
  ASSERT_TRUE(readInfo2Record(r.data(), out));
  EXPECT_EQ(out.path, "D:\\old\\left.txt");
  // Bytes above 0x7F are taken as Latin-1, so the name stays valid UTF-8.
  r = record(3, 3, "D:\\caf\xE9.txt", "");
  ASSERT_TRUE(readInfo2Record(r.data(), out));
  EXPECT_EQ(out.path, "D:\\café.txt");
}

TEST(Info2Record, RefusesDrivesWithoutALetterAndStopsThePathAtTheKindWord) {
  Info2Record out;
  auto r = record(1, 32, "C:\\a.txt", "C:\\a.txt");
  EXPECT_FALSE(readInfo2Record(r.data(), out));
  // A UTF-16 path that fills its whole area ends where the kind word begins (258 units).
  r = record(1, 2, "", "C:\\" + std::string(300, 'x'), 0x41414141);
  ASSERT_TRUE(readInfo2Record(r.data(), out));
  EXPECT_EQ(out.path.size(), 258u);
}

TEST(Info2Record, LooksLikeARecordOnlyWithPlausibleFields) {
  EXPECT_TRUE(looksLikeInfo2Record(record(7, 2, "C:\\a.txt", "C:\\a.txt").data()));
  EXPECT_TRUE(looksLikeInfo2Record(record(7, 2, std::string("\0:\\a.txt", 8), "C:\\a.txt").data()));
  EXPECT_FALSE(looksLikeInfo2Record(record(4097, 2, "C:\\a.txt", "C:\\a.txt").data()));
  EXPECT_FALSE(looksLikeInfo2Record(record(7, 27, "C:\\a.txt", "C:\\a.txt").data()));
  EXPECT_FALSE(looksLikeInfo2Record(record(7, 2, "D:\\a.txt", "C:\\a.txt").data()));
  EXPECT_FALSE(looksLikeInfo2Record(record(7, 2, "C:\\a.txt", "D:\\a.txt").data()));
  EXPECT_FALSE(looksLikeInfo2Record(record(7, 2, "C:\\a.txt", "C:\\a.txt", 256).data()));
  EXPECT_FALSE(looksLikeInfo2Record(std::vector<std::uint8_t>(800, 0).data()));
}

TEST(RecycleNames, FormerNamesAndBinNames) {
  const std::pair<const char*, const char*> names[] = {
      {"C:\\docs\\a.txt", "a.txt"}, {"C:/docs/b", "b"},   {"C:\\root.txt", "root.txt"},
      {"C:\\", ""},                 {"C:\\docs\\", ""},   {"abcd", ""},
      {"a\\b", ""},                 {"C:\\x\\.hidden", ".hidden"}};
  for (const auto& [path, name] : names) EXPECT_EQ(formerName(path), name) << path;
  EXPECT_EQ(binFileName('C', 7, "a.txt"), "DC7.txt");
  EXPECT_EQ(binFileName('C', 7, "archive.tar.gz"), "DC7.gz");
  EXPECT_EQ(binFileName('D', 12, "noextension"), "DD12");
  EXPECT_EQ(binFolderName('C', 7), "DC7");
  EXPECT_TRUE(sameName("dc7.TXT", "DC7.txt"));
  EXPECT_FALSE(sameName("dc7.txt", "dc7.txt "));
  EXPECT_TRUE(startsWithName("s-1-5-21", "S-"));
}

std::vector<std::uint8_t> indexV1(const std::string& path) {
  std::vector<std::uint8_t> bytes(544, 0);
  putLe64(bytes.data(), 1);
  putLe64(bytes.data() + 8, 5000);
  putUtf16(bytes.data() + 24, path, (bytes.size() - 24) / 2);
  return bytes;
}

std::vector<std::uint8_t> indexV2(const std::string& path, std::uint32_t units) {
  std::vector<std::uint8_t> bytes(28 + 2 * (utf8ToUtf16(path).size() + 1), 0);
  putLe64(bytes.data(), 2);
  putLe64(bytes.data() + 8, 5000);
  putLe32(bytes.data() + 24, units);
  putUtf16(bytes.data() + 28, path, (bytes.size() - 28) / 2);
  return bytes;
}

TEST(RecycleIndex, ReadsBothVersions) {
  RecycleIndex out;
  auto v1 = indexV1("C:\\Users\\ann\\letter.txt");
  ASSERT_EQ(readRecycleIndex(v1.data(), v1.size(), out), rc::Ok);
  EXPECT_EQ(out.version, 1u);
  EXPECT_EQ(out.size, 5000u);
  EXPECT_EQ(out.path, "C:\\Users\\ann\\letter.txt");
  // Version 2: the name is at 28, after its length; read at 24 it would begin with the length.
  const std::string path = "D:\\Archiv\\Übersicht.txt";
  auto v2 = indexV2(path, static_cast<std::uint32_t>(utf8ToUtf16(path).size() + 1));
  ASSERT_EQ(readRecycleIndex(v2.data(), v2.size(), out), rc::Ok);
  EXPECT_EQ(out.version, 2u);
  EXPECT_EQ(out.path, path);
  // A version-1 file cut short keeps the part of the name it holds.
  ASSERT_EQ(readRecycleIndex(v1.data(), 24 + 2 * 6, out), rc::Ok);
  EXPECT_EQ(out.path, "C:\\Use");
}

TEST(RecycleIndex, DamagedFilesGiveTheirCodes) {
  RecycleIndex out;
  auto v1 = indexV1("C:\\a.txt");
  auto v2 = indexV2("C:\\a.txt", 9);
  struct Case {
    const std::vector<std::uint8_t>* bytes;
    std::size_t size;
    ResultCode expected;
  } cases[] = {
      {&v1, 0, kShortRecycleIndex},  {&v1, 23, kShortRecycleIndex}, {&v2, 27, kShortRecycleIndex},
      {&v2, 28 + 16, kRecycleNameBeyondFile},  // 9 units of 2 bytes do not fit in 16
      {&v2, v2.size(), rc::Ok},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readRecycleIndex(c.bytes->data(), c.size, out), c.expected) << c.size;
  auto huge = indexV2("C:\\a.txt", 0xFFFFFFFFu);
  EXPECT_EQ(readRecycleIndex(huge.data(), huge.size(), out), kRecycleNameBeyondFile);
}

TEST(RecycleRecordSearch, PhasesFollowTheRecordsThroughAnIndexFile) {
  RecycleRecordSearch search;
  EXPECT_FALSE(search.prepare(512));
  EXPECT_FALSE(search.active());
  ASSERT_TRUE(search.prepare(4096));
  // Records start at 20 + 800 k in the file; in its n-th cluster of 4096 bytes the first whole
  // one starts at (20 + 800 k) - 4096 n for the smallest k that is not negative.
  for (std::size_t phase = 0; phase < RecycleRecordSearch::kPhases; ++phase) {
    std::uint64_t k = 0;
    while (20 + 800 * k < 4096 * phase) ++k;
    EXPECT_EQ(search.phaseOffset(phase), static_cast<std::int64_t>(20 + 800 * k - 4096 * phase)) << phase;
  }
  // With clusters of 1024 bytes a record straddles some clusters: no phase offset there.
  ASSERT_TRUE(search.prepare(1024));
  EXPECT_EQ(search.phaseOffset(0), 20);
  EXPECT_EQ(search.phaseOffset(1), -1);
}

TEST(RecycleRecordSearch, QueuesClustersWithRecordsOutsideTheIndexFilesRead) {
  RecycleRecordSearch search;
  ASSERT_TRUE(search.prepare(4096));
  std::vector<std::uint8_t> cluster(4096, 0);
  const auto r = record(2, 2, "C:\\a.txt", "C:\\a.txt");
  std::memcpy(cluster.data() + search.phaseOffset(1), r.data(), r.size());
  search.addRange(100, 107);
  search.testCluster(cluster.data(), 104);
  EXPECT_FALSE(search.found()) << "inside an index file already read";
  search.testCluster(cluster.data(), 200);
  EXPECT_TRUE(search.found());
  EXPECT_EQ(search.queued(1), std::vector<std::uint64_t>{200});
  EXPECT_TRUE(search.queued(0).empty());
  // Preparing again starts afresh.
  ASSERT_TRUE(search.prepare(4096));
  EXPECT_FALSE(search.found());
  EXPECT_TRUE(search.queued(1).empty());
}

}  // namespace
}  // namespace bravik::recycle
