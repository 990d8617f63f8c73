// The in-memory reader behaves as the host's reader does: clamping seeks, searches that restore
// the position when they miss, copies cut at the end of the searched area.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sigprobe/FileWalk.h"
#include "sigprobe/MemoryScan.h"

namespace sigprobe {
namespace {

// Each case first seeks to start, then applies offset from origin over a 100-byte area. The
// position lands within 0..100 in every case, but the result depends on the origin: from the
// start, -1 gives 0 and true while 101 gives 100 and false; from the end, +10 gives 100 and true
// while -101 gives 0 and false; from the current position both sides give false, e.g. 3 - 5 stops
// at 0 and 50 + 60 at 100.
TEST(MemoryScanReader, SeekClampsAndSaysSo) {
  std::vector<std::uint8_t> bytes(100);
  MemoryScanReader reader(bytes.data(), bytes.size());
  struct Case {
    std::int64_t start, offset;
    SeekOrigin origin;
    std::uint64_t position;
    bool result;
  };
  const Case cases[] = {
      {3, -5, kSeekCurrent, 0, false}, {3, 10, kSeekEnd, 100, true},
      {3, -10, kSeekEnd, 90, true},    {3, -1, kSeekStart, 0, true},
      {3, 100, kSeekStart, 100, true}, {3, 101, kSeekStart, 100, false},
      {50, 60, kSeekCurrent, 100, false}, {3, -101, kSeekEnd, 0, false},
  };
  for (const Case& c : cases) {
    std::uint64_t at = 0;
    // Sets the starting position; this call's own result is not checked.
    reader.seek(c.start, &at, kSeekStart);
    EXPECT_EQ(reader.seek(c.offset, &at, c.origin), c.result) << c.start << " " << c.offset;
    EXPECT_EQ(at, c.position) << c.start << " " << c.offset;
  }
}

TEST(MemoryScanReader, FindMovesToTheMatchOrStaysWhereItWas) {
  std::vector<std::uint8_t> bytes(200000, 0);
  // The first match straddles offset 0x10000, and found must report its absolute offset 0xFFFE.
  std::memcpy(&bytes[0x10000 - 2], "MARK", 4);  // across the first 64 KiB piece's end
  std::memcpy(&bytes[150000], "MARK", 4);
  MemoryScanReader reader(bytes.data(), bytes.size());
  std::uint64_t at = 0, found = 0;
  ASSERT_TRUE(reader.find("MARK", 4, 1 << 20, &found));
  EXPECT_EQ(found, 0x10000u - 2);
  // 0x10000 is past the first match's start, so the next hit is the second MARK at 150000.
  reader.seek(0x10000, &at, kSeekStart);
  ASSERT_TRUE(reader.find("MARK", 4, 1 << 20, &found));
  EXPECT_EQ(found, 150000u);
  // A miss within the limit leaves the position where the search began.
  reader.seek(1000, &at, kSeekStart);
  EXPECT_FALSE(reader.find("MARK", 4, 1000, &found));
  // Seeking by 0 from the current position reads the position back.
  reader.seek(0, &at, kSeekCurrent);
  EXPECT_EQ(at, 1000u);
  // A null pattern or a zero length fails outright.
  EXPECT_FALSE(reader.find(nullptr, 4, 1000, &found));
  EXPECT_FALSE(reader.find("MARK", 0, 1000, &found));
}

// Sectors are 512 bytes and a range holds first and last sector: 0..1000 spans sectors 0 and 1.
TEST(MemoryScanReader, CopyIsCutAtTheEndOfTheArea) {
  std::vector<std::uint8_t> bytes(2048);
  MemoryScanReader reader(bytes.data(), bytes.size());
  MemoryScanResult inside(0);
  ASSERT_TRUE(reader.copyTo(&inside, 0, 1000));
  EXPECT_EQ(inside.ranges(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 1}}));
  MemoryScanResult beyond(0);
  // The size is set far beyond the area first so that the cut down to 2048 shows.
  beyond.setSize(100000);
  ASSERT_TRUE(reader.copyTo(&beyond, 0, 99999));
  EXPECT_EQ(beyond.size(), 2048u);
  // 2048 bytes are four sectors, 0 to 3.
  EXPECT_EQ(beyond.ranges(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}));
  // The pair 1000, 10 is refused, where 0, 1000 and 0, 99999 were accepted.
  EXPECT_FALSE(reader.copyTo(&beyond, 1000, 10));
}

// Processors walk through FileWalk: exact reads, refused seeks past the end, few reader calls.
TEST(FileWalk, ReadsExactlyAndInLargePieces) {
  std::vector<std::uint8_t> bytes(300000);
  // Each byte is its index times 7 cut to 8 bits, so a read at a wrong position shows as a wrong
  // value.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  MemoryScanReader reader(bytes.data(), bytes.size());
  FileWalk walk(&reader);
  EXPECT_EQ(walk.available(), bytes.size());
  std::uint8_t two[2];
  // 100000 two-byte reads cover 200000 bytes; fewer than ten reader calls show they are served
  // from a buffer filled in large pieces.
  for (int i = 0; i < 100000; ++i) ASSERT_TRUE(walk.read(two, 2));
  EXPECT_EQ(walk.position(), 200000u);
  EXPECT_EQ(two[1], bytes[199999]);
  EXPECT_LT(reader.readCalls(), 10u);
  // The area is 300000 bytes: a seek to 300001 is refused, one to 299999 is taken but leaves a
  // single byte, so a two-byte read there fails; from 299998 the last two bytes are read, and the
  // position 300000 this leaves cannot be skipped past.
  EXPECT_FALSE(walk.seek(300001));
  EXPECT_TRUE(walk.seek(299999));
  EXPECT_FALSE(walk.read(two, 2));
  EXPECT_TRUE(walk.seek(299998));
  EXPECT_TRUE(walk.read(two, 2));
  EXPECT_FALSE(walk.skip(1));
}

TEST(FileWalk, FinishHandsOverTheFileOrRefusesAnEmptyOne) {
  std::vector<std::uint8_t> bytes(4096);
  MemoryScanReader reader(bytes.data(), bytes.size());
  FileWalk walk(&reader);
  MemoryScanResult empty(0);
  // A file of size 0 is refused; 1025 bytes reach one byte into the third sector, so the range is
  // sectors 0 to 2.
  EXPECT_FALSE(walk.finish(&empty, 0));
  MemoryScanResult found(0);
  ASSERT_TRUE(walk.finish(&found, 1025));
  EXPECT_EQ(found.size(), 1025u);
  EXPECT_EQ(found.ranges(), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 2}}));
}

}  // namespace
}  // namespace sigprobe
