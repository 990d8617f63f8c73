/*
 * Tests the hex sector view: SectorViewLayout maps a source size and sector unit to display lines
 * and offsets, SectorViewGeometry maps pixels to bytes and panes, and SectorViewModel moves the
 * caret, selects, copies and reads bytes through a cache over a MemoryViewSource. The model tests
 * load counting bytes through SetSource, drive the model with Select, keyDown, press and drag, and
 * check the caret and selection after each step.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "io/SectorViewModel.h"
#include "tests/support/MemoryViewSource.h"

namespace bravik {
namespace {

using test::countingBytes;
using test::MemoryViewSource;

TEST(SectorViewLayoutTest, LinesOfFullAndPartialSectors) {
  struct Case {
    std::uint64_t size;
    std::uint32_t unit;
    std::uint64_t linesPerSector, totalLines;
    std::uint32_t digits;
  };
  // A sector takes three header lines plus its 16-byte rows rounded up: 512 gives 3 + 32 = 35, 520
  // gives 3 + 33 = 36. An empty source has no lines, five bytes still take 3 + 1 = 4, and offsets
  // use at least two hex digits.
  const Case cases[] = {
      {1000, 512, 35, 69, 3},          // one sector of 35 lines, then 488 bytes: 3 + 31 lines
      {10000, 4096, 259, 634, 4},      // two sectors of 259 lines, then 1808 bytes: 3 + 113
      {8192, 4096, 259, 518, 4},
      {1040, 520, 36, 72, 3},          // a short last row of 8 bytes per sector
      {0, 512, 35, 0, 2},
      {5, 512, 35, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const SectorViewLayout layout(c.size, c.unit);
    EXPECT_EQ(layout.linesPerSector(), c.linesPerSector);
    EXPECT_EQ(layout.totalLines(), c.totalLines);
    EXPECT_EQ(layout.offsetDigits(), c.digits);
  }
}

TEST(SectorViewLayoutTest, LinesAndOffsetsMapOntoEachOther) {
  for (const std::uint32_t unit : {512u, 520u, 4096u}) {
    const SectorViewLayout layout(3 * unit + 100, unit);
    for (std::uint64_t offset = 0; offset < layout.totalSize(); offset += 7) {
      const std::uint64_t line = layout.offsetToLine(offset);
      const std::uint64_t rowStart = layout.lineToOffset(line);
      EXPECT_LE(rowStart, offset);
      EXPECT_LT(offset - rowStart, 16u);
      // Each offset lies within 16 bytes after its row's start, and rows start on a multiple of 16
      // within their sector.
      EXPECT_EQ(rowStart % unit % 16, 0u);
    }
    // Header lines name their sector's first byte; lines past the end the total size.
    EXPECT_EQ(layout.lineToOffset(layout.linesPerSector() + 1), unit);
    EXPECT_EQ(layout.lineToOffset(layout.totalLines() + 50), layout.totalSize());
  }
  // Offset 512 of a 520-byte sector starts its last row, which holds only bytes 512 to 519; in the
  // 1000-byte source, offset 992 is byte 480 of a 488-byte sector, again an 8-byte row.
  EXPECT_EQ(SectorViewLayout(1040, 520).rowLength(512), 8u);
  EXPECT_EQ(SectorViewLayout(1000, 512).rowLength(992), 8u);
}

// A scale of 1 suffices up to 2^31 - 1 lines; 3 << 30 lines need 2.
TEST(SectorViewLayoutTest, ScrollScaleKeepsTheBarWithin31Bits) {
  EXPECT_EQ(SectorViewLayout::verticalScale(3ull << 30), 2u);
  EXPECT_EQ(SectorViewLayout::verticalScale((1ull << 31) - 1), 1u);
  // 64 TiB of 512-byte sectors: the lines still count, the bar still fits.
  const SectorViewLayout huge(64ull << 40, 512);
  EXPECT_EQ(huge.totalLines(), (64ull << 40) / 512 * 35);
  EXPECT_LE(huge.totalLines() / huge.verticalScale(), 0x7FFFFFFFu);
}

class SectorViewModelTest : public ::testing::Test {
 protected:
  void open(std::size_t size, std::uint32_t unit) { model.SetSource(MemoryViewSource::make(countingBytes(size), unit)); }
  void press(std::initializer_list<SectorKey> keys) {
    for (const SectorKey key : keys) model.keyDown(key);
  }
  SectorViewModel model;
};

TEST_F(SectorViewModelTest, UpAndDownKeepTheColumnAcrossShortRows) {
  open(5 * 520, 520);
  struct Case {
    std::uint64_t from;
    SectorKey key;
    std::uint64_t to;
  };
  // Up and Down move 16 bytes within a sector and pass over the header lines between sectors; a
  // column beyond a short row's 8 bytes skips that row. PageUp and PageDown move one 520-byte
  // sector.
  const Case cases[] = {
      {520 + 10, SectorKey::Up, 506},         // first row, column 10 -> second-to-last row
      {520 + 5, SectorKey::Up, 517},          // column 5 exists in the short last row
      {506, SectorKey::Down, 520 + 10},       // second-to-last row, column 10 -> next sector
      {501, SectorKey::Down, 517},            // column 5 -> the short row
      {517, SectorKey::Down, 525},            // short row -> next sector's first row
      {40, SectorKey::Up, 24},
      {40, SectorKey::Down, 56},
      {520, SectorKey::PageUp, 0},
      {520, SectorKey::PageDown, 1040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    model.Select(static_cast<std::int64_t>(c.from), static_cast<std::int64_t>(c.from));
    model.keyDown(c.key);
    EXPECT_EQ(model.Caret(), c.to);
  }
}

TEST_F(SectorViewModelTest, CaretStopsAtTheSourceEnds) {
  open(1000, 512);
  // On the last byte, Right and PageDown leave the caret at 999, and only a real move sets
  // caretMoved; Up at byte 0 still reports toFirstLine.
  SectorMove move = model.keyDown(SectorKey::End);
  EXPECT_EQ(model.Caret(), 999u);
  EXPECT_TRUE(move.caretMoved);
  move = model.keyDown(SectorKey::Right);
  EXPECT_EQ(model.Caret(), 999u);
  EXPECT_FALSE(move.caretMoved);
  model.keyDown(SectorKey::PageDown);
  EXPECT_EQ(model.Caret(), 999u);
  move = model.keyDown(SectorKey::Home);
  EXPECT_EQ(model.Caret(), 0u);
  EXPECT_TRUE(move.toFirstLine);
  move = model.keyDown(SectorKey::Up);
  EXPECT_EQ(model.Caret(), 0u);
  EXPECT_TRUE(move.toFirstLine);
  EXPECT_FALSE(move.caretMoved);
}

TEST_F(SectorViewModelTest, ShiftSelectsAcrossSectorBoundaries) {
  open(2048, 512);
  model.Select(510, 510);
  press({SectorKey::Escape, SectorKey::Shift});
  EXPECT_EQ(model.selectionCount(), 1u);  // Shift alone selects the caret byte
  press({SectorKey::Right});
  EXPECT_EQ(model.selectionCount(), 2u);
  // Down from 511, column 15, crosses into the next sector's first row at 527, and Right reaches
  // 528, so 510 to 528 is 19 bytes.
  press({SectorKey::Down, SectorKey::Right});
  EXPECT_EQ(model.selectionStart(), 510u);
  EXPECT_EQ(model.selectionCount(), 19u);  // 510 to 528
  EXPECT_TRUE(model.isSelected(512));
  EXPECT_FALSE(model.isSelected(529));
  // Backwards past the anchor: the range turns round it.
  model.releaseShift();
  // Pressing Shift again keeps the anchor at 510; PageUp moves the caret from 528 back 512 to 16,
  // so 16 to 510 is 495 bytes.
  press({SectorKey::Shift, SectorKey::PageUp});
  EXPECT_EQ(model.Caret(), 16u);
  EXPECT_EQ(model.selectionStart(), 16u);
  EXPECT_EQ(model.selectionCount(), 495u);
  EXPECT_TRUE(model.isSelected(510));
  EXPECT_FALSE(model.isSelected(511));
  // Without Shift a move drops the selection; Escape too.
  press({SectorKey::Escape, SectorKey::Left});
  EXPECT_FALSE(model.hasSelection());
}

TEST_F(SectorViewModelTest, SelectClampsToTheSourceWithTheCaretOnItsSecondEnd) {
  open(1000, 512);
  // Both ends are clamped to 0 and 999, and the caret takes the second argument's end.
  model.Select(5000, -3);
  EXPECT_EQ(model.Caret(), 0u);
  EXPECT_EQ(model.anchor(), 999u);
  EXPECT_EQ(model.selectionCount(), 1000u);
  model.SetSource(nullptr);
  EXPECT_EQ(model.keyDown(SectorKey::Right).caretMoved, false);
  EXPECT_EQ(model.copyText(100), "");
}

TEST_F(SectorViewModelTest, HexCopyIsADumpWithHeading) {
  open(1000, 512);
  model.Select(0x10, 0x12);
  const std::string text = model.copyText(1 << 20);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(at, end + 2 - at));
    at = end + 2;
  }
  // Three 72-byte lines: a heading with column numbers and ASCII, a dashed rule, and one row for
  // 0x10 to 0x12.
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 72u);
  EXPECT_EQ(lines[0].substr(0, 11), "     00 01 ");
  EXPECT_EQ(lines[0].substr(50, 20), "0F       ASCII      ");
  EXPECT_EQ(lines[1], "     " + std::string(47, '-') + "  " + std::string(16, '-') + "\r\n");
  // Bytes 0x10 to 0x12 are control characters, shown as dots; the row's other 13 columns are blank
  // in both panes.
  EXPECT_EQ(lines[2], "10:  10 11 12" + std::string(13 * 3 + 1, ' ') + " ..." + std::string(13, ' ') + "\r\n");
}

TEST_F(SectorViewModelTest, CopyStopsOrBlanksAtUnreadableBytes) {
  auto source = MemoryViewSource::make(std::vector<std::uint8_t>(100, 'A'), 512);
  source->setHole(70, 80);
  model.SetSource(source);
  model.Select(60, 90);
  // Each Tab switches the copy form: after one Tab, copyText gives characters; after two, a hex
  // dump.
  model.keyDown(SectorKey::Tab);
  EXPECT_EQ(model.copyText(1 << 20), std::string(10, 'A'));  // characters: up to the first unreadable byte
  model.keyDown(SectorKey::Tab);
  const std::string dump = model.copyText(1 << 20);
  // Bytes 60..75 (from 70 blank), then 76..90: the read that stopped at 70 leaves the rest of
  // its cache window unreadable, so they are blank too.
  std::string first = "3C:  ", second = "4C:  " + std::string(4 * 3, ' ');
  // Dump rows count 16 bytes from the selection's first byte, 0x3C, not from a multiple of 16.
  for (int i = 0; i < 10; ++i) first += "41 ";
  EXPECT_NE(dump.find(first + std::string(6 * 3 + 1, ' ') + "AAAAAAAAAA      \r\n"), std::string::npos);
  EXPECT_NE(dump.find(second + std::string(36 + 1, ' ') + std::string(16, ' ') + "\r\n"), std::string::npos);
  // A copy is capped.
  model.keyDown(SectorKey::Tab);
  EXPECT_EQ(model.copyText(4), "AAAA");
}

TEST_F(SectorViewModelTest, ReadsGoThroughTheCacheWindow) {
  auto source = MemoryViewSource::make(countingBytes(200000), 512);
  model.SetSource(source);
  for (std::uint64_t o = 40000; o < 100000; ++o) ASSERT_EQ(model.byteAt(o), static_cast<std::uint8_t>(o % 251));
  // With only two reads, the window from 32768 serves every byte from 40000 up to 98303.
  EXPECT_EQ(source->reads(), 2);  // the windows from 32 KiB and from 96 KiB
  EXPECT_FALSE(model.byteAt(200000).has_value());
}

TEST(SectorViewGeometryTest, HitTestFindsBytesPanesAndFallbacks) {
  SectorFontMetrics metrics{10, 8, 8, 8};
  const SectorViewGeometry geometry(metrics, 4);  // offset 32, gap 16, cell 24, separator 16
  const SectorViewLayout layout(2 * 520, 520);     // 36 lines per sector
  const int hexLeft = 11 + 32 + 16;
  EXPECT_EQ(geometry.contentWidth(), 11 + 32 + 16 + 16 * 24 + 16 + 16 + 128);
  struct Case {
    int x, y;
    std::uint64_t top;
    bool onByte;
    SectorPane pane;
    std::int64_t byte;
  };
  // A miss still names a byte: the byte before the point. The separator gives 7, a header line of
  // sector 1 gives 519, the end of sector 0, a column past the short row's 8 bytes gives that
  // row's last byte, and a point left of the offsets gives -1.
  const Case cases[] = {
      {hexLeft + 1, 30, 0, true, SectorPane::Hex, 0},                          // line 3: first row
      {hexLeft + 3 * 24 + 5, 40, 0, true, SectorPane::Hex, 16 + 3},           // second row, column 3
      {hexLeft + 8 * 24 + 5, 30, 0, false, SectorPane::Hex, 7},               // on the separator
      {hexLeft + 8 * 24 + 16 + 1, 30, 0, true, SectorPane::Hex, 8},
      {geometry.textAreaLeft() + 8 * 2 + 1, 30, 0, true, SectorPane::Text, 2},
      {5, 30, 0, false, SectorPane::Hex, -1},                                  // left of the offsets
      {hexLeft + 1, 10, 36, false, SectorPane::Hex, 519},                      // a header line of sector 1
      {geometry.textAreaLeft() + 8 * 9, 350, 0, false, SectorPane::Text, 519}, // short last row, column 9
      {geometry.textAreaLeft() + 8 * 7, 350, 0, true, SectorPane::Text, 519},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 1000 + c.y);
    const SectorHit hit = geometry.hitTest(layout, c.x, c.y, c.top, 0);
    EXPECT_EQ(hit.onByte, c.onByte);
    EXPECT_EQ(hit.byte, c.byte);
    if (c.onByte) {
      EXPECT_EQ(hit.pane, c.pane);
    }
  }
}

TEST_F(SectorViewModelTest, MouseDragSelectsFromTheCaret) {
  open(1000, 512);
  SectorMove move;
  // A press on a byte moves the caret there, takes its pane and returns true; a press at 1000,
  // past the last byte, returns false.
  EXPECT_TRUE(model.press({true, SectorPane::Text, 100}, false, move));
  EXPECT_EQ(model.pane(), SectorPane::Text);
  model.drag({false, SectorPane::Hex, -1});
  EXPECT_EQ(model.Caret(), 0u);
  EXPECT_EQ(model.selectionStart(), 0u);
  EXPECT_EQ(model.selectionCount(), 101u);
  // A drag to a miss clamps to byte 0 and one past the end clamps to 999, while the anchor stays
  // at the pressed byte 100.
  model.drag({true, SectorPane::Hex, 5000});
  EXPECT_EQ(model.Caret(), 999u);
  EXPECT_EQ(model.selectionStart(), 100u);
  EXPECT_FALSE(model.press({true, SectorPane::Hex, 1000}, false, move));
}

}  // namespace
}  // namespace bravik
