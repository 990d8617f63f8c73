/*
 * Lists one disk's partitions: a quiet open, the table walk into its found list, then the known
 * partitions of earlier runs merged in and the list sorted.
 */
#include "partitions/DiskPartitionList.h"

#include "io/DiskSource.h"
#include "partitions/KnownPartitions.h"
#include "partitions/PartitionTableScan.h"

namespace bravik {

ResultCode listDiskPartitions(DiskInfo& disk, std::uint32_t scanFlags) {
  Ref<SectorSource> source = disk.CreateSource();
  auto& diskSource = static_cast<DiskSource&>(*source);
  if (!diskSource.Open(true)) return diskSource.LastOpenError();
  TableScanOptions options;
  options.flags = scanFlags;
  const ResultCode result = ScanTables(diskSource, disk, options);
  // Closed before the walk's result is checked.
  diskSource.Close();
  if (failed(result)) return result;
  mergeKnownPartitions(disk);
  disk.SortFound();
  return 0;
}

}  // namespace bravik
