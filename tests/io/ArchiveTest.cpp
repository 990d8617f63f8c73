/*
 * Pins down the archive's byte format: strings with a length prefix in one of three sizes,
 * little-endian integers, reads that fail on cut data and keep failing, and rejection of the
 * wide-string marker and of lengths beyond the data. Each test writes through ArchiveWriter and
 * reads the same bytes back through ArchiveReader.
 */
#include "io/Archive.h"

#include <gtest/gtest.h>

namespace bravik {
namespace {

TEST(Archive, StringLengthPrefixesFollowTheThreeForms) {
  struct Case {
    std::size_t length;
    std::vector<std::uint8_t> prefix;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0xFF, 0x00}},
      {65533, {0xFF, 0xFD, 0xFF}},
      {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const auto& c : cases) {
    ArchiveWriter out;
    const std::string text(c.length, 'x');
    out.str(text);
    const auto& bytes = out.bytes();
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.length) << c.length;
    EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin())) << c.length;
    ArchiveReader in(bytes);
    std::string back;
    EXPECT_TRUE(in.str(back));
    EXPECT_EQ(back, text);
    EXPECT_EQ(in.remaining(), 0u);
  }
}

TEST(Archive, IntegersAreLittleEndianAndRoundTrip) {
  ArchiveWriter out;
  out.u8(0xAB);
  out.u16(0x1234);
  out.u32(0x85670D04u);
  out.u64(0x0102030405060708ull);
  out.i32(-1);
  const std::vector<std::uint8_t> expected = {0xAB, 0x34, 0x12, 0x04, 0x0D, 0x67, 0x85, 0x08,
                                              0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0xFF,
                                              0xFF, 0xFF, 0xFF};
  EXPECT_EQ(out.bytes(), expected);
  ArchiveReader in(out.bytes());
  std::uint8_t a;
  std::uint16_t b;
  std::uint32_t c;
  std::uint64_t d;
  std::int32_t e;
  EXPECT_TRUE(in.u8(a) && in.u16(b) && in.u32(c) && in.u64(d) && in.i32(e));
  EXPECT_EQ(d, 0x0102030405060708ull);
  EXPECT_EQ(e, -1);
}

TEST(Archive, EveryTruncationFailsAndStaysFailed) {
  ArchiveWriter out;
  out.u32(300);
  out.str(std::string(300, 'n'));
  out.u64(7);
  // 315 bytes: 4 for the number, 3 of prefix and 300 of text, then 8; every shorter cut must leave
  // the reader failed, and a later read fails as well.
  const auto bytes = out.take();
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ArchiveReader in(bytes.data(), cut);
    std::uint32_t version;
    std::string name;
    std::uint64_t value;
    in.u32(version);
    in.str(name);
    in.u64(value);
    EXPECT_FALSE(in.ok()) << "cut at " << cut;
    std::uint8_t more;
    EXPECT_FALSE(in.u8(more));
  }
}

TEST(Archive, RejectsTheWideStringMarkerAndLengthsBeyondTheData) {
  const std::vector<std::uint8_t> wide = {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0};
  ArchiveReader a(wide);
  std::string s;
  EXPECT_FALSE(a.str(s));
  // A 32-bit length of FFFFFFFF with a single byte after it.
  const std::vector<std::uint8_t> huge = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x'};
  ArchiveReader b(huge);
  EXPECT_FALSE(b.str(s));
}

}  // namespace
}  // namespace bravik
