/*
 * Works out the sector view's line arithmetic. Each sector gets header lines and then 16-byte
 * rows. The class maps lines to byte offsets and back, and gives each row's length, the width of
 * the offset column and the scroll-bar divisor. The total line count is computed once in the
 * constructor and saturated at 2^62.
 */
#include "io/SectorViewLayout.h"

#include <algorithm>

namespace bravik {

namespace {

constexpr std::uint64_t kMaxLines = std::uint64_t{1} << 62;

std::uint64_t rowsFor(std::uint64_t bytes) {
  return (bytes + SectorViewLayout::kRowBytes - 1) / SectorViewLayout::kRowBytes;
}

}  // namespace

std::uint32_t hexDigitCount(std::uint64_t value, std::uint32_t minimum) {
  std::uint32_t digits = 1;
  while (digits < 16 && (value >> (4 * digits)) != 0) ++digits;
  return std::max(digits, minimum);
}

SectorViewLayout::SectorViewLayout(std::uint64_t totalSize, std::uint32_t unit)
    : totalSize_(totalSize), unit_(std::max<std::uint32_t>(unit, 1)) {
  // With unit 512, a sector takes 3 + 32 = 35 lines.
  linesPerSector_ = kHeaderLines + rowsFor(unit_);
  const std::uint64_t sectors = totalSize_ / unit_;
  const std::uint64_t rest = totalSize_ % unit_;
  // A trailing partial sector gets its own header and rows. Size 1100 with unit 512 gives 2 × 35 +
  // 3 + 5 = 78 lines.
  const std::uint64_t tail = rest > 0 ? kHeaderLines + rowsFor(rest) : 0;
  // Comparing by division before multiplying avoids wrapping around, and any count beyond 2^62 is
  // replaced by 2^62.
  totalLines_ = sectors > (kMaxLines - tail) / linesPerSector_ ? kMaxLines : sectors * linesPerSector_ + tail;
}

std::uint64_t SectorViewLayout::lineToOffset(std::uint64_t line) const {
  const std::uint64_t sector = line / linesPerSector_;
  const std::uint64_t row = line % linesPerSector_;
  // Lines past the last sector map to the total size.
  if (sector > totalSize_ / unit_) return totalSize_;
  // Header lines and the sector's first row both map to the sector's first byte.
  const std::uint64_t offset = sector * unit_ + (row > kHeaderLines ? (row - kHeaderLines) * kRowBytes : 0);
  return std::min(offset, totalSize_);
}

std::uint64_t SectorViewLayout::offsetToLine(std::uint64_t offset) const {
  return (offset / unit_) * linesPerSector_ + (offset % unit_) / kRowBytes + kHeaderLines;
}

std::uint32_t SectorViewLayout::rowLength(std::uint64_t rowStart) const {
  if (rowStart >= totalSize_) return 0;
  const std::uint64_t leftInSector = unit_ - rowStart % unit_;
  // The row length is the smallest of 16, the bytes left in the sector and the bytes left in the
  // source.
  return static_cast<std::uint32_t>(std::min<std::uint64_t>({kRowBytes, leftInSector, totalSize_ - rowStart}));
}

std::uint32_t SectorViewLayout::offsetDigits() const { return hexDigitCount(totalSize_, 2); }

std::uint64_t SectorViewLayout::verticalScale(std::uint64_t totalLines) {
  constexpr std::uint64_t kBarMaximum = 0x7FFFFFFF;
  // Fewer than 2^31 lines fit the scroll bar's range as they are. Beyond that, the rounded-up
  // quotient keeps totalLines divided by the scale within 0x7FFFFFFF.
  if (totalLines < (std::uint64_t{1} << 31)) return 1;
  return (totalLines + kBarMaximum - 1) / kBarMaximum;
}

}  // namespace bravik
