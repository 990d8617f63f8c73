#pragma once
// The walk over a disk's partition tables: the MBR and its chain of extended boot records, the
// GUID partition table behind a protective MBR and, when HFS volumes are selected, the Apple
// partition map. Every partition whose first sector a
// recogniser proves (or, with kScanRawPartitions, every entry of an unknown type) is admitted to
// the disk's found list.
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/ResultCode.h"
#include "io/DiskSource.h"
#include "partitions/DiskInfo.h"

namespace bravik {

// File-system selection flags (the dwScanFS setting).
inline constexpr std::uint32_t kScanNtfs = 0x01;
inline constexpr std::uint32_t kScanFat32 = 0x02;
inline constexpr std::uint32_t kScanFat16 = 0x04;
inline constexpr std::uint32_t kScanFat12 = 0x08;
inline constexpr std::uint32_t kScanHfs = 0x10;
inline constexpr std::uint32_t kScanRawPartitions = 0x8000;

struct TableScanOptions {
  std::uint32_t flags = 0xFFFFFFF7u;
  // Partitions starting outside [firstStart, lastStart] are not examined.
  std::uint64_t firstStart = 0;
  std::uint64_t lastStart = std::numeric_limits<std::uint64_t>::max();
  const std::atomic<bool>* cancel = nullptr;
  AdmittedPartitionTarget target;
};

// Positions the walk learnt on the way, for the partition search.
struct TableScanFindings {
  std::vector<std::uint64_t> mftMirrors;    // start + MFT-mirror cluster × cluster factor
  std::vector<std::uint64_t> fat32Backups;  // backup boot sectors of FAT32 volumes
};

// Walks the tables of the disk that `source` has open. Returns 0x85670C02 when the disk's
// sectors are smaller than 512 bytes, else 0. Never shows anything.
ResultCode ScanTables(DiskSource& source, DiskInfo& disk, const TableScanOptions& options,
                      TableScanFindings* findings = nullptr);

}  // namespace bravik
