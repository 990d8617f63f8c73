/*
 * Lets a signature scan read an NTFS candidate through free clusters only. The constructor splits
 * the start sector into its cluster and its place in that cluster. usable() caches the free answer
 * for one cluster. map() shifts each logical sector by the start's place in its cluster, then
 * caches the last logical cluster it reached, so later sectors in the same or a later cluster do
 * not walk again from the start.
 */
#include "signatures/FreeClusterScanReader.h"

#include "fs/FsAnalyzer.h"
#include "fs/ntfs/FreeSpaceMap.h"

namespace bravik {

FreeClusterScanReader::FreeClusterScanReader(FsAnalyzer& analyser, ntfs::FreeSpaceMap& freeSpace,
                                             std::uint64_t sector, std::uint32_t startOffset)
    : SectorScanReader(analyser, sector, startOffset),
      freeSpace_(freeSpace),
      clusterCount_(sectorsPerCluster_ ? analyser.totalSectors() / sectorsPerCluster_ : 0),
      startCluster_(sectorsPerCluster_ ? startSector_ / sectorsPerCluster_ : 0),
      startInCluster_(sectorsPerCluster_ ? startSector_ % sectorsPerCluster_ : 0) {}

bool FreeClusterScanReader::usable(std::uint64_t sector) {
  if (sectorsPerCluster_ == 0) return false;
  const std::uint64_t cluster = sector / sectorsPerCluster_;
  if (lastTested_ < 0 || static_cast<std::uint64_t>(lastTested_) != cluster) {
    lastTestedFree_ = freeSpace_.isFree(cluster);
    lastTested_ = static_cast<std::int64_t>(cluster);
  }
  return lastTestedFree_;
}

std::int64_t FreeClusterScanReader::map(std::uint64_t logical) {
  if (sectorsPerCluster_ == 0) return -1;
  // With 8 sectors per cluster and the start 3 sectors into its cluster, logical sector 6 gives b
  // 1 and r 1: one nextFree step past the start cluster, second sector there.
  const std::uint64_t b = (logical + startInCluster_) / sectorsPerCluster_;
  const std::uint64_t r = (logical + startInCluster_) % sectorsPerCluster_;
  if (lastLogical_ >= 0 && static_cast<std::uint64_t>(lastLogical_) == b)
    return static_cast<std::int64_t>(lastPhysicalFirst_ + r);
  std::uint64_t cluster = startCluster_;
  std::uint64_t steps = b;
  if (lastLogical_ >= 0 && static_cast<std::uint64_t>(lastLogical_) < b) {
    cluster = lastPhysicalFirst_ / sectorsPerCluster_;
    steps = b - static_cast<std::uint64_t>(lastLogical_);
  }
  for (; steps > 0; --steps)
    if (!freeSpace_.nextFree(cluster) || cluster >= clusterCount_) return -1;
  lastLogical_ = static_cast<std::int64_t>(b);
  lastPhysicalFirst_ = cluster * sectorsPerCluster_;
  return static_cast<std::int64_t>(lastPhysicalFirst_ + r);
}

}  // namespace bravik
