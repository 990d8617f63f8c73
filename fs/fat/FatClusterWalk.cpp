/*
 * Delivers a file's data clusters one at a time through next. The first call returns the starting
 * cluster, and each later call uses advance to follow the FAT chain or, after a cleared entry, to
 * move on to the next free cluster. covered_ grows by one cluster per delivery, so the walk stops
 * once size bytes are covered, at an invalid cluster, or when a table read fails.
 */
#include "fs/fat/FatClusterWalk.h"

#include "fs/fat/FatTable.h"

namespace bravik {

FatClusterWalk::FatClusterWalk(FatTable& table, const FatGeometry& geometry,
                               std::uint32_t firstCluster, std::uint64_t size,
                               std::uint32_t zeroStart)
    : table_(table),
      geometry_(geometry),
      size_(size),
      clusterBytes_(static_cast<std::uint64_t>(geometry.bytesPerSector) * geometry.sectorsPerCluster),
      current_(firstCluster == 0 ? zeroStart : firstCluster) {}

bool FatClusterWalk::valid(std::uint32_t cluster) const {
  return cluster >= 2 && cluster <= geometry_.highestCluster() && !geometry_.isEnd(cluster) &&
         !geometry_.isBad(cluster) && geometry_.sectorOf(cluster) < geometry_.totalSectors;
}

bool FatClusterWalk::advance() {
  std::uint32_t value = 0;
  if (!table_.get(current_, value)) return false;
  if (value != 0) {
    // Once in free-cluster mode, a non-zero entry ends the walk instead of being followed.
    if (freeMode_) return false;
    current_ = value;
    return true;
  }
  // A cleared entry: the data goes on in the next free cluster.
  freeMode_ = true;
  bool inAllocatedGroup = false;
  for (std::uint32_t c = current_ + 1; c <= geometry_.highestCluster(); ++c) {
    if (!table_.get(c, value)) return false;
    if (value == 0) {
      current_ = c;
      return true;
    }
    // Counts runs of non-free entries, not single entries. For example, from cluster 10 with 11
    // and 12 used and 13 free, one group is jumped to reach 13.
    if (!inAllocatedGroup) ++jumpedGroups_;
    inAllocatedGroup = true;
  }
  return false;
}

bool FatClusterWalk::next(std::uint32_t& cluster) {
  // A size of 0 delivers no cluster at all.
  if (ended_ || covered_ >= size_) return false;
  if (started_ && !advance()) {
    ended_ = true;
    return false;
  }
  started_ = true;
  if (!valid(current_)) {
    ended_ = true;
    return false;
  }
  cluster = current_;
  covered_ += clusterBytes_;
  return true;
}

}  // namespace bravik
