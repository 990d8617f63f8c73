#pragma once
// The pixel columns of a sector viewer's rows, from its font's metrics: an 11-pixel margin, the
// offset column, a gap, hexadecimal cells 0-7, a separator, cells 8-15, a gap and 16 character
// cells; and the hit test that turns a point of the view into a byte and its pane.
#include <cstdint>

#include "io/SectorViewLayout.h"

namespace bravik {

enum class SectorPane : std::uint8_t { Hex = 1, Text = 2 };

struct SectorFontMetrics {
  int rowHeight = 16;
  int maxCharWidth = 8;
  int averageCharWidth = 8;
  // The widest of the characters '0'-'9' and 'A'-'E'.
  int digitWidth = 8;
};

// Where a point of the view falls: a byte of a pane, or a miss that names the byte standing in
// for it while the mouse drags (-1 before the source's first byte).
struct SectorHit {
  bool onByte = false;
  SectorPane pane = SectorPane::Hex;
  std::int64_t byte = 0;
};

class SectorViewGeometry {
 public:
  static constexpr int kMargin = 11;

  SectorViewGeometry() = default;
  SectorViewGeometry(const SectorFontMetrics& metrics, std::uint32_t offsetDigits);

  const SectorFontMetrics& metrics() const { return metrics_; }
  int offsetWidth() const { return offsetWidth_; }
  int gap() const { return 2 * metrics_.digitWidth; }
  int separatorWidth() const { return 2 * metrics_.digitWidth; }
  int cellWidth() const { return metrics_.averageCharWidth + 2 * metrics_.digitWidth; }
  int hexAreaWidth() const { return 16 * cellWidth() + separatorWidth(); }
  int textAreaWidth() const { return 16 * metrics_.maxCharWidth; }
  // The width the whole row needs; what a window asks for to show it without scrolling.
  int contentWidth() const { return kMargin + offsetWidth_ + gap() + hexAreaWidth() + gap() + textAreaWidth(); }
  // Left edge (content coordinates) of the hexadecimal area and of the character area.
  int hexAreaLeft() const { return kMargin + offsetWidth_ + gap(); }
  int textAreaLeft() const { return hexAreaLeft() + hexAreaWidth() + gap(); }
  // Left edge of the cell of `column` (0-15) in `pane`.
  int cellLeft(SectorPane pane, std::uint32_t column) const;
  int cellWidth(SectorPane pane) const { return pane == SectorPane::Hex ? cellWidth() : metrics_.maxCharWidth; }

  // The byte under (x, y) of the client area, with the view's first line `topLine` and
  // horizontal position `scrollX`.
  SectorHit hitTest(const SectorViewLayout& layout, int x, int y, std::uint64_t topLine, int scrollX) const;

 private:
  SectorFontMetrics metrics_;
  int offsetWidth_ = 16;
};

}  // namespace bravik
