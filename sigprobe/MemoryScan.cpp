/*
 * An in-memory ScanReader and ScanResult. The reader serves reads, seeks and searches from a byte
 * buffer it does not copy, through one position that all three move, and it counts the calls a
 * processor makes. copyTo turns a byte extent into sector numbers and hands them to the result,
 * which keeps them as joined ranges.
 */
#include "sigprobe/MemoryScan.h"

#include <algorithm>
#include <cstring>

namespace sigprobe {

namespace {
constexpr std::uint64_t kFindPiece = 0x10000;
}  // namespace

void MemoryScanResult::addClusterRange(std::uint64_t first, std::uint64_t last) {
  // A range joins the last one only when it starts right after it, so (3,5) then (6,9) become
  // (3,9); overlapping or earlier ranges stay separate entries.
  if (!ranges_.empty() && ranges_.back().second + 1 == first) {
    ranges_.back().second = last;
    return;
  }
  ranges_.emplace_back(first, last);
}

bool MemoryScanResult::containsCluster(std::uint64_t cluster) const {
  return std::any_of(ranges_.begin(), ranges_.end(),
                     [cluster](const auto& r) { return cluster >= r.first && cluster <= r.second; });
}

MemoryScanReader::MemoryScanReader(const std::uint8_t* bytes, std::size_t length,
                                   std::uint32_t sectorSize)
    : bytes_(bytes), length_(length), sectorSize_(sectorSize == 0 ? 512 : sectorSize) {}

bool MemoryScanReader::read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
  ++readCalls_;
  bytesAsked_ += count;
  if (bytesRead) *bytesRead = 0;
  if (!buffer) return false;
  // At or past the end the read still succeeds, with 0 bytes, so callers detect the end by
  // *bytesRead rather than by the return value.
  if (position_ >= length_) return true;
  const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, length_ - position_));
  std::memcpy(buffer, bytes_ + position_, piece);
  position_ += piece;
  if (bytesRead) *bytesRead = piece;
  return true;
}

bool MemoryScanReader::seek(std::int64_t offset, std::uint64_t* newPosition, SeekOrigin origin) {
  // Computed in a wider signed type so that no offset overflows.
  __int128 target = 0;
  switch (origin) {
    case kSeekStart: target = offset <= 0 ? 0 : offset; break;
    case kSeekCurrent: target = static_cast<__int128>(position_) + offset; break;
    case kSeekEnd: target = offset > 0 ? length_ : static_cast<__int128>(length_) + offset; break;
    default: target = -1; break;
  }
  // A computed target below 0 or past length_ is clamped to that bound and reported as false, yet
  // the position still moves there.
  bool inside = true;
  if (target < 0) {
    target = 0;
    inside = false;
  } else if (target > static_cast<__int128>(length_)) {
    target = length_;
    inside = false;
  }
  position_ = static_cast<std::uint64_t>(target);
  if (newPosition) *newPosition = position_;
  return inside;
}

bool MemoryScanReader::find(const void* pattern, std::uint32_t length, std::uint64_t limit,
                            std::uint64_t* found) {
  ++readCalls_;
  if (!pattern || length == 0) return false;
  const auto* wanted = static_cast<const std::uint8_t*>(pattern);
  // The whole window searched, in 64 KiB pieces that overlap by the pattern's length less one,
  // so that a match across two pieces is found too.
  const std::uint64_t end = length_ - std::min(length_, position_) > limit
                                ? position_ + limit
                                : length_;
  // end is limit bytes past the position or the buffer's end, whichever is nearer.
  std::uint64_t at = position_;
  while (at < end && end - at >= length) {
    const std::uint64_t pieceEnd = std::min(end, at + kFindPiece);
    const std::uint8_t* first = bytes_ + at;
    const std::uint8_t* last = bytes_ + pieceEnd;
    const std::uint8_t* hit = std::search(first, last, wanted, wanted + length);
    if (hit != last) {
      position_ = static_cast<std::uint64_t>(hit - bytes_);
      if (found) *found = position_;
      return true;
    }
    if (pieceEnd == end) break;
    // With a 4-byte pattern the second piece starts at 65533, so a match at 65534 to 65537 lies
    // wholly inside it. A miss leaves position_ unchanged.
    at = pieceEnd - (length - 1);
  }
  return false;
}

bool MemoryScanReader::copyTo(ScanResult* result, std::uint64_t first, std::uint64_t last) {
  if (!result) return false;
  std::uint64_t e = clusterOf(first);
  std::uint64_t f = clusterOf(last);
  // Rounded up: 1000 bytes at 512 per sector give 2 sectors.
  const std::uint64_t sectors = (length_ + sectorSize_ - 1) / sectorSize_;
  // A last byte past the buffer is cut to the final sector, and the size is set from it: first 0
  // and last 5000 give f = 1 and a size of 1024. Otherwise the size is left as it was.
  if (f >= sectors) {
    if (sectors == 0) return false;
    f = sectors - 1;
    if (f >= e) result->setSize((sectors - e) * sectorSize_);
  }
  if (f < e) return false;
  result->addClusterRange(e, f);
  return true;
}

}  // namespace sigprobe
