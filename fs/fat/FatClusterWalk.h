#pragma once
// The clusters that hold a file's data. From the first cluster the walk follows the FAT chain;
// when it meets a cleared entry (a deleted file whose chain is gone) it switches to free-cluster
// mode and takes, after each cluster, the next cluster whose entry is 0, on the guess that the
// file was written into the free clusters that followed its start. Recovery, the file reader and
// the recovery estimate share it.
#include <cstdint>

#include "fs/fat/FatGeometry.h"

namespace bravik {

class FatTable;

class FatClusterWalk {
 public:
  // `firstCluster` 0 stands for `zeroStart`. The walk delivers clusters until `size` bytes are
  // covered.
  FatClusterWalk(FatTable& table, const FatGeometry& geometry, std::uint32_t firstCluster,
                 std::uint64_t size, std::uint32_t zeroStart);

  // The next cluster of the data; false when the walk has ended.
  bool next(std::uint32_t& cluster);
  // True when the walk ended only because the size was covered.
  bool coveredSize() const { return covered_ >= size_; }
  // Groups of allocated clusters jumped over in free-cluster mode.
  std::uint32_t jumpedGroups() const { return jumpedGroups_; }

 private:
  bool valid(std::uint32_t cluster) const;
  // Moves `current_` to the cluster after the one just delivered; false at the end.
  bool advance();

  FatTable& table_;
  const FatGeometry& geometry_;
  std::uint64_t size_;
  std::uint64_t covered_ = 0;
  std::uint64_t clusterBytes_;
  std::uint32_t current_;
  bool started_ = false;
  bool ended_ = false;
  bool freeMode_ = false;
  std::uint32_t jumpedGroups_ = 0;
};

}  // namespace bravik
