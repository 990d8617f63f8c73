// The sparse cluster set: bits across page boundaries, the stored record byte for byte, and
// loading of damaged or hostile records.
#include "fs/ClusterMarks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/ResultCode.h"
#include "io/Archive.h"

namespace bravik {
namespace {

std::vector<std::uint8_t> saved(const ClusterMarks& marks) {
  ArchiveWriter out;
  marks.save(out);
  return out.take();
}

ResultCode load(ClusterMarks& marks, const std::vector<std::uint8_t>& bytes) {
  ArchiveReader in(bytes);
  return marks.load(in);
}

void putU32(std::vector<std::uint8_t>& bytes, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A stored page: its key and 4096 bytes, all zero but `byte`, which holds `value`.
void putPage(std::vector<std::uint8_t>& bytes, std::uint32_t key, std::size_t byte,
             std::uint8_t value) {
  putU32(bytes, key);
  const std::size_t start = bytes.size();
  bytes.resize(start + ClusterMarks::kPageBytes, 0);
  bytes[start + byte] = value;
}

std::vector<std::uint8_t> header(std::uint32_t version, std::uint32_t count) {
  std::vector<std::uint8_t> bytes;
  putU32(bytes, version);
  putU32(bytes, count);
  return bytes;
}

TEST(ClusterMarks, SetAndTestAcrossPageBoundaries) {
  ClusterMarks marks;
  EXPECT_FALSE(marks.test(0));
  EXPECT_EQ(marks.pageCount(), 0u);

  const std::uint32_t marked[] = {0, 32767, 32768, 0xFFFFFFFF};
  for (std::uint32_t c : marked) EXPECT_TRUE(marks.set(c));
  for (std::uint32_t c : marked) EXPECT_TRUE(marks.test(c)) << c;
  // Neighbours share a byte or a page with a marked cluster but stay clear; 65536 lies on a
  // page that was never created.
  for (std::uint32_t c : {1u, 8u, 32766u, 32769u, 65535u, 65536u, 0xFFFFFFFEu, 0xFFFF7FFFu})
    EXPECT_FALSE(marks.test(c)) << c;
  // 0 and 32767 share page 0; 32768 opens page 1; 0xFFFFFFFF is on the last page.
  EXPECT_EQ(marks.pageCount(), 3u);

  EXPECT_TRUE(marks.set(0));
  EXPECT_EQ(marks.pageCount(), 3u);

  marks.clear();
  EXPECT_EQ(marks.pageCount(), 0u);
  for (std::uint32_t c : marked) EXPECT_FALSE(marks.test(c));
}

TEST(ClusterMarks, SavesPagesInAscendingKeyOrderByteForByte) {
  ClusterMarks marks;
  marks.set(0xFFFFFFFF);  // page 0x1FFFF, byte 0xFFF, bit 7
  marks.set(0x12345);     // page 2, byte 0x468, bit 5
  marks.set(9);           // page 0, byte 1, bit 1

  std::vector<std::uint8_t> expected = header(300, 3);
  putPage(expected, 0, 1, 0x02);
  putPage(expected, 2, 0x468, 0x20);
  putPage(expected, 0x1FFFF, 0xFFF, 0x80);
  EXPECT_EQ(saved(marks), expected);

  EXPECT_EQ(saved(ClusterMarks{}), header(300, 0));
}

TEST(ClusterMarks, LoadReplacesMarksAndRoundTrips) {
  ClusterMarks original;
  for (std::uint32_t c : {0u, 7u, 32768u, 1000000u, 0xFFFFFFFFu}) original.set(c);
  const std::vector<std::uint8_t> bytes = saved(original);

  ClusterMarks loaded;
  loaded.set(5);
  loaded.set(0x40000000);
  EXPECT_EQ(load(loaded, bytes), rc::Ok);
  EXPECT_FALSE(loaded.test(5));
  EXPECT_FALSE(loaded.test(0x40000000));
  for (std::uint32_t c : {0u, 7u, 32768u, 1000000u, 0xFFFFFFFFu}) EXPECT_TRUE(loaded.test(c));
  EXPECT_EQ(loaded.pageCount(), original.pageCount());
  EXPECT_EQ(saved(loaded), bytes);
}

TEST(ClusterMarks, LoadAcceptsPagesInAnyOrder) {
  std::vector<std::uint8_t> bytes = header(300, 2);
  putPage(bytes, 5, 0, 0x01);
  putPage(bytes, 1, 0, 0x01);

  ClusterMarks marks;
  ASSERT_EQ(load(marks, bytes), rc::Ok);
  EXPECT_TRUE(marks.test(5u << 15));
  EXPECT_TRUE(marks.test(1u << 15));
  EXPECT_FALSE(marks.test(0));
}

TEST(ClusterMarks, DamagedRecordsGiveResultCodes) {
  const std::size_t pageRecord = 4 + ClusterMarks::kPageBytes;
  std::vector<std::uint8_t> duplicate = header(300, 2);
  putPage(duplicate, 3, 0, 0x01);
  putPage(duplicate, 3, 0, 0x02);
  std::vector<std::uint8_t> oneShort = header(300, 1);
  oneShort.resize(oneShort.size() + pageRecord - 1);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    ResultCode expected;
  };
  const Case cases[] = {
      {"empty", {}, rc::ArchiveFormat},
      {"version only", {0x2C, 0x01, 0, 0}, rc::ArchiveFormat},
      {"older version", header(299, 0), rc::UnsupportedVersion},
      {"newer version", header(301, 0), rc::UnsupportedVersion},
      {"negative count", header(300, 0xFFFFFFFF), rc::ArchiveFormat},
      {"largest count", header(300, 0x7FFFFFFF), rc::ArchiveFormat},
      {"page one byte short", oneShort, rc::ArchiveFormat},
      {"key stored twice", duplicate, rc::ArchiveFormat},
  };
  for (const Case& c : cases) {
    ClusterMarks marks;
    marks.set(123);
    EXPECT_EQ(load(marks, c.bytes), c.expected) << c.name;
    EXPECT_FALSE(marks.test(123)) << c.name << ": the old marks must be gone";
  }
}

// Every cut of a valid record fails cleanly, before any page is taken in.
TEST(ClusterMarks, TruncatedRecordsFail) {
  ClusterMarks original;
  original.set(1);
  original.set(0x80000);
  const std::vector<std::uint8_t> bytes = saved(original);

  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + cut);
    ClusterMarks marks;
    ASSERT_EQ(load(marks, part), rc::ArchiveFormat) << cut;
    ASSERT_EQ(marks.pageCount(), 0u) << cut;
  }
}

// A duplicate key stops the load; the pages read before it stay.
TEST(ClusterMarks, PagesBeforeDamageStay) {
  std::vector<std::uint8_t> bytes = header(300, 3);
  putPage(bytes, 1, 0, 0x01);
  putPage(bytes, 2, 0, 0x01);
  putPage(bytes, 1, 0, 0x02);

  ClusterMarks marks;
  EXPECT_EQ(load(marks, bytes), rc::ArchiveFormat);
  EXPECT_EQ(marks.pageCount(), 2u);
  EXPECT_TRUE(marks.test(1u << 15));
  EXPECT_FALSE(marks.test((1u << 15) + 1));
  EXPECT_TRUE(marks.test(2u << 15));
}

}  // namespace
}  // namespace bravik
