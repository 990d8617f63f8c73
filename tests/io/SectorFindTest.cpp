#include <gtest/gtest.h>

#include <cstring>

#include "io/GoToOffset.h"
#include "io/SectorFind.h"
#include "tests/support/MemoryViewSource.h"

namespace bravik {
namespace {

using test::MemoryViewSource;

std::uint64_t find(SectorViewSource& source, const SectorPattern& pattern, std::uint64_t start) {
  const std::atomic<bool> running{false};
  return findInSource(source, pattern, start, running);
}

// `size` zero bytes with `text` placed at each of `offsets`.
Ref<MemoryViewSource> sourceWith(std::size_t size, const std::string& text, std::initializer_list<std::size_t> offsets) {
  std::vector<std::uint8_t> bytes(size);
  for (const std::size_t at : offsets) std::memcpy(bytes.data() + at, text.data(), text.size());
  return MemoryViewSource::make(std::move(bytes), 512);
}

TEST(SectorFindTest, FindsMatchesAcrossBlocksAtTheEndAndOverlapping) {
  struct Case {
    std::size_t at;
    std::uint64_t start;
  };
  // Straddling the first 64 KiB block's end, a later block's end (after a carried tail), the very
  // end of the source, the very start.
  const Case cases[] = {{65534, 0}, {65536 * 3 - 1, 1000}, {300000 - 5, 0}, {0, 0}, {123457, 123457}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    auto source = sourceWith(300000, "Magic", {c.at});
    EXPECT_EQ(find(*source, textPattern("magic", false, false), c.start), c.at);
    EXPECT_EQ(find(*source, hexPattern("4d 61 67 69 63"), c.start), c.at);
    EXPECT_EQ(find(*source, textPattern("magic", true, false), c.start), kNotFound);
    EXPECT_EQ(find(*source, textPattern("Magic", false, false), c.at + 1), kNotFound);
  }
  // The next search starts one byte after a match, so overlapping matches are found.
  auto source = sourceWith(1000, "aaaa", {10});
  EXPECT_EQ(find(*source, textPattern("aaa", false, false), 10), 10u);
  EXPECT_EQ(find(*source, textPattern("aaa", false, false), 11), 11u);
  EXPECT_EQ(find(*source, textPattern("aaa", false, false), 12), kNotFound);
}

TEST(SectorFindTest, TextAndHexPatterns) {
  auto source = sourceWith(4096, "xABCx", {100});
  EXPECT_EQ(find(*source, textPattern("abc", false, false), 0), 101u);
  EXPECT_EQ(find(*source, hexPattern("61 62 63"), 0), kNotFound);  // hexadecimal is exact
  // UTF-16LE text.
  std::vector<std::uint8_t> bytes(4096);
  const char wide[] = "N\0o\0t\0e\0";
  std::memcpy(bytes.data() + 2000, wide, 8);
  auto utf16 = MemoryViewSource::make(bytes, 512);
  EXPECT_EQ(find(*utf16, textPattern("NOTE", false, true), 0), 2000u);
  EXPECT_EQ(find(*utf16, textPattern("NOTE", true, true), 0), kNotFound);
  EXPECT_EQ(find(*utf16, textPattern("NOTE", false, false), 0), kNotFound);
}

// UTF-16 text whose case does not matter folds ASCII letters only: a unit whose high byte reads
// as a letter is another character (U+4100 is not U+6100), wherever the text starts.
TEST(SectorFindTest, Utf16TextIgnoringCaseFoldsOnlyAsciiLetters) {
  std::vector<std::uint8_t> bytes(140000);
  const std::uint8_t other[] = {0x00, 0x41, 0x62, 0x00};  // U+4100 "b"
  const std::uint8_t wanted[] = {0x00, 0x61, 0x42, 0x00};  // U+6100 "B"
  std::memcpy(bytes.data() + 100, other, 4);
  std::memcpy(bytes.data() + 65535, other, 4);  // straddling the first block's end
  std::memcpy(bytes.data() + 70001, wanted, 4);
  std::memcpy(bytes.data() + 90000, "x\0Y\0z\0", 6);
  auto source = MemoryViewSource::make(bytes, 512);
  EXPECT_EQ(find(*source, textPattern("\xe6\x84\x80" "b", false, true), 0), 70001u);  // U+6100 "b"
  EXPECT_EQ(find(*source, textPattern("\xe4\x84\x80" "B", false, true), 0), 100u);   // U+4100 "B"
  EXPECT_EQ(find(*source, textPattern("\xe4\x84\x80" "B", false, true), 101), 65535u);
  EXPECT_EQ(find(*source, textPattern("XyZ", false, true), 0), 90000u);
  EXPECT_EQ(find(*source, textPattern("XyZ", true, true), 0), kNotFound);
}

TEST(SectorFindTest, HexInputIsReadAsPairs) {
  EXPECT_EQ(hexPairsText("4d5a9000"), "4d 5a 90 00");
  EXPECT_EQ(hexPairsText("0A1b zz 3"), "0A 1b 3");
  EXPECT_EQ(hexPairsText("xyz"), "");
  EXPECT_TRUE(isHexPairsText("4d 5a 9"));
  EXPECT_FALSE(isHexPairsText("4d5a"));
  EXPECT_EQ(hexPattern(hexPairsText("4d5a9000")).bytes, (std::vector<std::uint8_t>{0x4D, 0x5A, 0x90, 0x00}));
  EXPECT_EQ(hexPattern("1234 g FFFFFFFFFFFFFFFFFFFFFFFF7").bytes, (std::vector<std::uint8_t>{0x34, 0xF7}));
  EXPECT_TRUE(hexPattern(" -- ").bytes.empty());
}

TEST(SectorFindTest, NothingFoundWhenItCannotBe) {
  auto source = sourceWith(100000, "tail", {99996});
  source->setHole(70000, 80000);  // the search ends where the source cannot be read
  EXPECT_EQ(find(*source, textPattern("tail", false, false), 0), kNotFound);
  EXPECT_EQ(find(*source, textPattern("tail", false, false), 80000), 99996u);
  EXPECT_EQ(find(*source, SectorPattern{}, 0), kNotFound);
  EXPECT_EQ(find(*source, SectorPattern{std::vector<std::uint8_t>(SectorPattern::kMaxLength + 1), false, {}}, 0),
            kNotFound);
  EXPECT_EQ(find(*source, textPattern("tail", false, false), 100000), kNotFound);
  EXPECT_EQ(find(*source, textPattern("tail!", false, false), 99996), kNotFound);
  const std::atomic<bool> stopped{true};
  EXPECT_EQ(findInSource(*source, textPattern("tail", false, false), 80000, stopped), kNotFound);
}

TEST(GoToOffsetTest, ReadsDecimalHexadecimalAndRelativeOffsets) {
  struct Case {
    const char* text;
    std::uint64_t caret;
    std::optional<std::uint64_t> target;
  };
  const std::uint64_t total = 0x10000;
  const Case cases[] = {
      {"+10", 5, 15},
      {"10h", 0, 16},
      {"-FFh", 0x20, 0},
      {"1AH", 0, 1},  // a capital H does not make it hexadecimal
      {"  \t42", 0, 42},
      {"--5", 10, 5},
      {"+-+3", 10, 13},
      {"ffffh", 0, 0xFFFF},
      {"99999", 0, 0xFFFF},                     // past the end: the last byte
      {"99999999999999999999999", 0, 0},        // overflow reads as all ones: top bit set
      {"8000000000000000h", 0, 0},
      {"+ffffffffffffffffh", 2, 1},             // wraps round 2^64
      {"7fffffffffffffffh", 0, 0xFFFF},
      {"h", 7, 0},
      {"12h34", 0, 0x12},
      {"\x80\xff", 3, 0},
      {"", 3, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(goToOffset(c.text, c.caret, total), c.target);
  }
}

}  // namespace
}  // namespace bravik
