#pragma once
// The sector viewer's search: the first occurrence of a pattern in a source at or after a start
// offset. The source is read in 64 KiB blocks; the last pattern length - 1 bytes of each block
// are kept before the next one, so that a match across two blocks is found without reading
// twice. The search stops at its next block once `stopped` is set.
#include <atomic>
#include <cstdint>

#include "io/SectorPattern.h"
#include "io/SectorViewSource.h"

namespace bravik {

inline constexpr std::uint64_t kNotFound = UINT64_MAX;

// The offset of the first match at or after `start`, or kNotFound (also for an empty pattern, one
// longer than SectorPattern::kMaxLength, a read that delivers nothing, or a stopped search).
std::uint64_t findInSource(SectorViewSource& source, const SectorPattern& pattern, std::uint64_t start,
                           const std::atomic<bool>& stopped);

}  // namespace bravik
