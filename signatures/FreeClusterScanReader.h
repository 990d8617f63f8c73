#pragma once
// A scan reader of an NTFS volume that sees only the free clusters from the candidate's start on:
// logical cluster 0 is the start sector's cluster, logical cluster k the k-th free cluster after
// it, so a file whose clusters were freed in order but lie between clusters still in use can be
// read as it was written.
#include <cstdint>

#include "signatures/SectorScanReader.h"

namespace bravik {

namespace ntfs {
class FreeSpaceMap;
}

class FreeClusterScanReader final : public SectorScanReader {
 public:
  FreeClusterScanReader(FsAnalyzer& analyser, ntfs::FreeSpaceMap& freeSpace, std::uint64_t sector,
                        std::uint32_t startOffset);

  bool contiguous() override { return false; }
  // Whether the cluster of `sector` is free (the last cluster's answer is kept).
  bool usable(std::uint64_t sector) override;
  // Walks the free clusters with FreeSpaceMap::nextFree, from the last logical cluster mapped
  // when it lies before the one asked for, else from the start cluster. -1 when the free
  // clusters end before it.
  std::int64_t map(std::uint64_t logical) override;

 private:
  ntfs::FreeSpaceMap& freeSpace_;
  std::uint64_t clusterCount_;
  std::uint64_t startCluster_;
  std::uint64_t startInCluster_;  // the start sector's place in its cluster
  std::int64_t lastTested_ = -1;
  bool lastTestedFree_ = false;
  std::int64_t lastLogical_ = -1;
  std::uint64_t lastPhysicalFirst_ = 0;  // the first sector of the last logical cluster mapped
};

}  // namespace bravik
