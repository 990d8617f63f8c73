#pragma once
// Which clusters of the volume are free, read from the $Bitmap metafile on demand: only four
// blocks of one sector each are kept, replaced in turn, so tests of neighbouring clusters hit
// memory. Clusters past the bitmap count as used. When the cache cannot be had, every cluster
// counts as free.
#include <cstdint>
#include <vector>

#include "base/ResultCode.h"
#include "fs/ntfs/FileRecord.h"

namespace bravik {

class OperationReport;

namespace ntfs {

class FreeSpaceMap {
 public:
  FreeSpaceMap(FsAnalyzer& analyser, std::uint64_t totalClusters, OperationReport* report);

  // Loads the $Bitmap record at `offset` of the $MFT data through `mft`.
  ResultCode init(FileRecord& mft, std::uint64_t offset);
  bool isFree(std::uint64_t cluster);
  // Moves `cluster` to the next free cluster after it; false when there is none.
  bool nextFree(std::uint64_t& cluster);

  // Where the "not enough memory" line goes (may be null).
  void setReport(OperationReport* report) { report_ = report; }
  std::uint64_t recordOffset() const { return offset_; }
  std::uint64_t bitmapBytes() const { return bitmapBytes_; }

 private:
  static constexpr int kBlocks = 4;
  // The cached block holding byte `byte` of the bitmap, loading it when needed; null on failure.
  const std::uint8_t* byteAt(std::uint64_t byte);

  FileRecord record_;
  OperationReport* report_;
  std::uint64_t totalClusters_;
  std::uint64_t bitmapBytes_ = 0;
  std::uint64_t offset_ = UINT64_MAX;
  std::vector<std::uint8_t> cache_;  // kBlocks blocks of one sector
  std::int64_t blockNumbers_[kBlocks] = {-1, -1, -1, -1};
  int nextSlot_ = 0;
  bool failed_ = false;
};

}  // namespace ntfs
}  // namespace bravik
