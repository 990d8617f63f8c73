/*
 * Merges each finished search into one remembered interval of sectors, so state never holds more
 * than one contiguous range.
 */
#include "partitions/SearchState.h"

#include <algorithm>

namespace bravik {

void SearchState::remember(std::uint64_t first, std::uint64_t end) {
  if (end <= first) return;  // nothing was read
  // An empty stored interval, or one separated by a gap from [first, end), is replaced outright.
  if (scannedEnd <= scannedStart || end < scannedStart || first > scannedEnd) {
    scannedStart = first;
    scannedEnd = end;
    return;
  }
  scannedStart = std::min(scannedStart, first);
  scannedEnd = std::max(scannedEnd, end);
}

}  // namespace bravik
