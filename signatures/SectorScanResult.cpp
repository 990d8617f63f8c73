/*
 * Ranges go into a 32-bit run list; a range with either end past 32 bits is dropped and marks the
 * result incomplete, and such sectors are never contained.
 */
#include "signatures/SectorScanResult.h"

namespace bravik {

void SectorScanResult::addClusterRange(std::uint64_t first, std::uint64_t last) {
  if (first > UINT32_MAX || last > UINT32_MAX) {
    complete_ = false;
    return;
  }
  sectors_.add(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
}

bool SectorScanResult::containsCluster(std::uint64_t sector) const {
  return sector <= UINT32_MAX && sectors_.contains(static_cast<std::uint32_t>(sector));
}

}  // namespace bravik
