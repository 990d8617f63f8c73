/*
 * FileWalk wraps a ScanReader in a positioned cursor over the reader's stated size. The
 * constructor records that size and rewinds the reader. read serves bytes from a buffered window
 * and refills it at the cursor whenever the cursor leaves it. seek and skip only move the cursor
 * within the size. find hands the search to the reader from the cursor, and finish reports the
 * size found and copies that many bytes from offset 0 into the result.
 */
#include "sigprobe/FileWalk.h"

#include <algorithm>

namespace sigprobe {

namespace {
// The first fill is small, as most candidates are refused within their first bytes; later fills
// take large pieces.
constexpr std::uint32_t kFirstFill = 4096;
constexpr std::uint32_t kWindowSize = 65536;
}  // namespace

FileWalk::FileWalk(ScanReader* reader) : reader_(reader) {
  available_ = reader_->size();
  std::uint64_t start = 0;
  reader_->seek(0, &start, kSeekStart);
}

// Picks the piece size: 4096 on the first fill, then 65536, raised to `wanted` up to the window
// size and cut to the bytes left. With 1000 bytes left, a later fill reads 1000. The window is
// emptied first, so a failed read leaves no stale bytes.
bool FileWalk::fill(std::uint32_t wanted) {
  if (!window_) window_ = std::make_unique<std::uint8_t[]>(kWindowSize);
  std::uint32_t piece = fills_++ == 0 ? kFirstFill : kWindowSize;
  piece = std::max(piece, std::min(wanted, kWindowSize));
  const std::uint64_t left = available_ - position_;
  piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, left));
  windowStart_ = position_;
  windowLength_ = 0;
  std::uint64_t at = 0;
  // The reader must land exactly on the cursor, or the window would hold bytes from the wrong
  // offset.
  if (!reader_->seek(static_cast<std::int64_t>(position_), &at, kSeekStart) || at != position_)
    return false;
  std::uint32_t got = 0;
  if (!reader_->read(window_.get(), piece, &got)) return false;
  windowLength_ = std::min(got, piece);
  return windowLength_ > 0;
}

bool FileWalk::read(void* buffer, std::uint32_t count) {
  if (count == 0) return true;
  // Testing count against available_ first keeps available_ - count from wrapping below zero.
  if (count > available_ || position_ > available_ - count) return false;
  auto* out = static_cast<std::uint8_t*>(buffer);
  while (count > 0) {
    const bool inside =
        position_ >= windowStart_ && position_ < windowStart_ + windowLength_;
    // After a fill the window starts at the cursor, so offset becomes 0.
    if (!inside && !fill(count)) return false;
    const auto offset = static_cast<std::uint32_t>(position_ - windowStart_);
    const std::uint32_t piece = std::min(count, windowLength_ - offset);
    std::memcpy(out, window_.get() + offset, piece);
    out += piece;
    count -= piece;
    position_ += piece;
  }
  return true;
}

bool FileWalk::seek(std::uint64_t offset) {
  if (offset > available_) return false;
  position_ = offset;
  return true;
}

bool FileWalk::skip(std::uint64_t count) {
  if (count > available_ - position_) return false;
  position_ += count;
  return true;
}

// On success the cursor moves to the offset the reader reports; on failure it stays where it was.
bool FileWalk::find(const void* pattern, std::uint32_t length, std::uint64_t limit) {
  std::uint64_t at = 0;
  if (!reader_->seek(static_cast<std::int64_t>(position_), &at, kSeekStart) || at != position_)
    return false;
  std::uint64_t found = 0;
  if (!reader_->find(pattern, length, limit, &found)) return false;
  position_ = found;
  return true;
}

bool FileWalk::finish(ScanResult* result, std::uint64_t size) {
  // A zero size is refused; otherwise bytes 0 through size - 1 are copied.
  if (size == 0) return false;
  result->setSize(size);
  return reader_->copyTo(result, 0, size - 1);
}

bool hasTextNoCase(const std::uint8_t* p, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    auto a = static_cast<unsigned char>(p[i]);
    auto b = static_cast<unsigned char>(text[i]);
    // Only ASCII letters are folded, and other bytes must match exactly.
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a + 32);
    if (b >= 'A' && b <= 'Z') b = static_cast<unsigned char>(b + 32);
    if (a != b) return false;
  }
  return true;
}

}  // namespace sigprobe
