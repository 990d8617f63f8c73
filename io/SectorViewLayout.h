#pragma once
// How a sector viewer lays a source out in lines: for every sector three header lines, then rows
// of 16 bytes counted from the sector's start (a sector whose size is not a multiple of 16 ends
// with a short row), and a last, incomplete sector laid out the same way.
#include <cstdint>

namespace bravik {

class SectorViewLayout {
 public:
  static constexpr std::uint32_t kHeaderLines = 3;
  static constexpr std::uint32_t kRowBytes = 16;

  SectorViewLayout() = default;
  // `unit` is the source's sector size; 0 is taken as 1.
  SectorViewLayout(std::uint64_t totalSize, std::uint32_t unit);

  std::uint64_t totalSize() const { return totalSize_; }
  std::uint32_t unit() const { return unit_; }
  // Lines per full sector: the header lines and ceil(unit / 16) rows.
  std::uint64_t linesPerSector() const { return linesPerSector_; }
  // All lines of the source (saturated at 2^62 for sources too large to count).
  std::uint64_t totalLines() const { return totalLines_; }
  // The first byte a line shows (a header line: its sector's first byte), capped at the size.
  std::uint64_t lineToOffset(std::uint64_t line) const;
  // The line of the row that holds `offset`.
  std::uint64_t offsetToLine(std::uint64_t offset) const;
  // Bytes in the row that starts at `rowStart` (16, fewer on a sector's or the source's end).
  std::uint32_t rowLength(std::uint64_t rowStart) const;
  // Hexadecimal digits of the offset column: those of the total size, from 2 to 16.
  std::uint32_t offsetDigits() const;
  // The divisor that keeps the vertical scroll bar's range within 31 bits.
  std::uint64_t verticalScale() const { return verticalScale(totalLines_); }
  static std::uint64_t verticalScale(std::uint64_t totalLines);

 private:
  std::uint64_t totalSize_ = 0;
  std::uint32_t unit_ = 1;
  std::uint64_t linesPerSector_ = kHeaderLines + 1;
  std::uint64_t totalLines_ = 0;
};

// The number of hexadecimal digits of `value`, at least `minimum`.
std::uint32_t hexDigitCount(std::uint64_t value, std::uint32_t minimum);

}  // namespace bravik
