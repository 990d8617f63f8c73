#pragma once
// The search of a disk for lost partitions: every sector of a range is read and tested for the
// start of a volume (NTFS, FAT and HFS-family boot sectors and volume headers, an NTFS backup boot
// sector at a volume's end, the MFT's own file record), and every hit that the admission probe
// accepts joins the disk's found list. The disk's tables are walked first, and the whole disk is
// listed as one raw partition.
#include <atomic>
#include <cstdint>

#include "base/ResultCode.h"
#include "io/DiskSource.h"
#include "partitions/DiskInfo.h"
#include "partitions/SearchState.h"

namespace bravik {

// Written by the search, read by whoever shows its progress (any thread).
struct SearchProgress {
  std::atomic<std::uint64_t> total{0};      // sectors to go over: last - first
  std::atomic<std::uint64_t> position{0};   // sectors gone over: current - first
  std::atomic<std::uint64_t> megabytes{0};  // MiB from the disk's start to the current sector
};

struct PartitionSearchRequest {
  std::uint64_t first = 0;  // first sector to search
  std::uint64_t last = 0;   // last sector to search (inclusive)
  std::uint32_t scanFlags = 0;  // the file systems searched for (dwScanFS: 0x01 NTFS ... 0x10 HFS)
  const std::atomic<bool>* cancel = nullptr;  // read once per chunk
  SearchProgress* progress = nullptr;
  AdmittedPartitionTarget target;  // told about each partition as it is admitted
};

// Chunk read at a time.
inline constexpr std::uint32_t kSearchChunkBytes = 655360;

// Searches [first, last] of the disk `source` has open and sorts the found list. Sectors that
// `state` remembers as searched (same disk, same selection) are skipped, and the interval
// searched is remembered. Returns 0x85670C02 for sectors smaller than 512 bytes, else the error
// of the last read (0 after a cancel).
ResultCode SearchPartitions(DiskSource& source, DiskInfo& disk,
                            const PartitionSearchRequest& request, SearchState& state);

}  // namespace bravik
