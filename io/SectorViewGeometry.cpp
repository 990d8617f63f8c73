/*
 * Derives the viewer's pixel columns from the font metrics and maps points back to bytes. cellLeft
 * and hitTest follow the same order: margin, offset column, gap, two groups of eight hex cells
 * split by a separator, gap, then sixteen character cells. This keeps drawing and hit testing in
 * step. hitTest also uses SectorViewLayout to turn the line under the point into a sector and a
 * row within it.
 */
#include "io/SectorViewGeometry.h"

namespace bravik {

SectorViewGeometry::SectorViewGeometry(const SectorFontMetrics& metrics, std::uint32_t offsetDigits)
    : metrics_(metrics), offsetWidth_(static_cast<int>(offsetDigits) * metrics.digitWidth) {
  // A row height of at least 1 keeps the division by rowHeight in hitTest defined.
  if (metrics_.rowHeight < 1) metrics_.rowHeight = 1;
}

int SectorViewGeometry::cellLeft(SectorPane pane, std::uint32_t column) const {
  if (pane == SectorPane::Text) return textAreaLeft() + static_cast<int>(column) * metrics_.maxCharWidth;
  if (column < 8) return hexAreaLeft() + static_cast<int>(column) * cellWidth();
  // Cells 8-15 start after the first eight cells and the separator.
  return hexAreaLeft() + 8 * cellWidth() + separatorWidth() + static_cast<int>(column - 8) * cellWidth();
}

SectorHit SectorViewGeometry::hitTest(const SectorViewLayout& layout, int x, int y, std::uint64_t topLine,
                                      int scrollX) const {
  const std::uint64_t lps = layout.linesPerSector();
  // Points above the client area count as its first visible line.
  const std::uint64_t line = topLine + static_cast<std::uint64_t>(y < 0 ? 0 : y / metrics_.rowHeight);
  const std::uint64_t sector = line / lps;
  const std::uint64_t row = line % lps;
  const auto sectorStart = static_cast<std::int64_t>(sector * layout.unit());
  SectorHit hit;
  if (row < SectorViewLayout::kHeaderLines) {
    // A header line falls before its sector's first byte. For sector 0 this gives -1, the "before
    // the first byte" case of SectorHit.
    hit.byte = sectorStart - 1;
    return hit;
  }
  const std::int64_t rowStart = sectorStart + static_cast<std::int64_t>((row - SectorViewLayout::kHeaderLines) * 16);
  // dx is the distance from the left edge of the hexadecimal area, in content coordinates.
  const int dx = x + scrollX - offsetWidth_ - gap() - kMargin;
  std::int64_t column = 0;
  if (dx < 0) {
    hit.byte = rowStart - 1;
    return hit;
  }
  if (dx < hexAreaWidth()) {
    hit.pane = SectorPane::Hex;
    // A point inside the separator names byte 7 of the row without landing on it. A point exactly
    // at 8 × cellWidth takes the other branch and gives column 8.
    if (dx > 8 * cellWidth()) {
      if (dx < 8 * cellWidth() + separatorWidth()) {
        hit.byte = rowStart + 7;
        return hit;
      }
      column = (dx - 8 * cellWidth() - separatorWidth()) / cellWidth() + 8;
    } else {
      column = dx / cellWidth();
    }
  } else {
    const int dt = dx - hexAreaWidth() - gap();
    // A point in the gap before the character area or past its end is a miss that names the byte
    // before the row.
    if (dt < 0 || dt > textAreaWidth()) {
      hit.byte = rowStart - 1;
      return hit;
    }
    hit.pane = SectorPane::Text;
    column = dt / metrics_.maxCharWidth;
  }
  if (column > 15) column = 15;
  // The last row of a sector may be short. With unit 520 it holds 8 bytes, so a point on column 10
  // becomes a miss that names rowStart + 7.
  if (row == lps - 1) {
    const std::uint32_t rest = layout.unit() % 16;
    const std::int64_t rowBytes = rest == 0 ? 16 : rest;
    if (column >= rowBytes) {
      hit.byte = rowStart + rowBytes - 1;
      return hit;
    }
  }
  hit.onByte = true;
  hit.byte = rowStart + column;
  return hit;
}

}  // namespace bravik
