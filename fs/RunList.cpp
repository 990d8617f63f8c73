/*
 * Keeps a file's sector ranges in content order, merging a new range only into the last one, and
 * stores them as a version, a count and pairs of 32-bit bounds.
 */
#include "fs/RunList.h"

#include <algorithm>

namespace bravik {

namespace {
constexpr std::int32_t kRunListVersion = 300;

// True when x lies within one of edge: for an edge of 20, x can be 19, 20 or 21.
bool near(std::uint64_t x, std::uint64_t edge) { return x + 1 >= edge && x <= edge + 1; }
}  // namespace

void RunList::add(std::uint32_t a, std::uint32_t b) {
  if (a > b) std::swap(a, b);
  if (ranges_.empty()) {
    ranges_.push_back({a, b});
    return;
  }
  SectorRange& last = ranges_.back();
  // Example: with last range [10,20], add(12,15) changes nothing.
  if (last.first <= a && b <= last.last) return;
  // Example: with last [10,20], add(21,25) gives [10,25] and add(5,9) gives [5,20]. add(15,25)
  // matches neither end and is appended as its own range.
  if (near(b, last.first) || near(a, last.last)) {
    last.first = std::min(a, last.first);
    last.last = std::max(b, last.last);
    return;
  }
  ranges_.push_back({a, b});
}

bool RunList::contains(std::uint32_t value) const {
  return std::any_of(ranges_.begin(), ranges_.end(), [value](const SectorRange& r) {
    return r.first <= value && value <= r.last;
  });
}

std::uint64_t RunList::sectorCount() const {
  std::uint64_t total = 0;
  // The widening before the subtraction lets [0, 0xFFFFFFFF] count 4294967296 sectors without
  // wrapping.
  for (const SectorRange& r : ranges_) total += static_cast<std::uint64_t>(r.last) - r.first + 1;
  return total;
}

void RunList::save(ArchiveWriter& out) const {
  out.i32(kRunListVersion);
  out.i32(static_cast<std::int32_t>(ranges_.size()));
  for (const SectorRange& r : ranges_) {
    out.u32(r.first);
    out.u32(r.last);
  }
}

ResultCode RunList::load(ArchiveReader& in) {
  std::int32_t version = 0, count = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kRunListVersion) return rc::UnsupportedVersion;
  // Every range takes 8 bytes: a count the record cannot hold is damage, not a request.
  if (!in.i32(count) || count < 0 || static_cast<std::uint64_t>(count) * 8 > in.remaining())
    return rc::ArchiveFormat;
  // Loaded ranges are appended to any already held; when a later read fails, the ranges read
  // before it stay in the list.
  ranges_.reserve(ranges_.size() + static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    SectorRange r{};
    if (!in.u32(r.first) || !in.u32(r.last)) return rc::ArchiveFormat;
    ranges_.push_back(r);
  }
  return rc::Ok;
}

}  // namespace bravik
