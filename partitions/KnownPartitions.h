#pragma once
// Partitions found before this run, kept by disk number for the life of the process: a front end
// that loads a partitions file without a device list keeps its records here, and every listing
// of a disk's tables (listDiskPartitions) adds them to what the tables show, so a found partition
// can be named and analysed like one in a table.
#include <cstdint>
#include <vector>

#include "base/RefCounted.h"
#include "partitions/DiskInfo.h"

namespace bravik {

// The list of disk `number` (created empty on first use). Thread-safe.
Ref<DiskInfo> knownPartitionsOf(std::uint32_t number);
// Merges the known partitions of `disk`'s number into its found list (no probe, nobody told).
void mergeKnownPartitions(DiskInfo& disk);
// Forgets every known partition.
void forgetKnownPartitions();

}  // namespace bravik
