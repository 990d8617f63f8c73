#include "cli/DiskTables.h"

#include "app/ShowResultCode.h"
#include "io/DiskSource.h"
#include "partitions/PartitionTableScan.h"

namespace bravik::cli {

std::string openFailureMessage(const std::string& what, ResultCode error) {
  std::string message = "cannot open " + what + ": " + resultCodeText(error);
  if (error == rc::WinAccessDenied) message += " (reading devices usually needs root: try sudo)";
  return message;
}

bool listPartitions(DiskInfo& disk, std::uint32_t scanFlags, std::string& error) {
  Ref<SectorSource> source = disk.CreateSource();
  auto& diskSource = static_cast<DiskSource&>(*source);
  if (!diskSource.Open(true)) {
    error = openFailureMessage(disk.DisplayName(), diskSource.LastOpenError());
    return false;
  }
  TableScanOptions options;
  options.flags = scanFlags;
  const ResultCode result = ScanTables(diskSource, disk, options);
  diskSource.Close();
  if (failed(result)) {
    error = disk.DisplayName() + ": " + resultCodeText(result);
    return false;
  }
  disk.SortFound();
  return true;
}

}  // namespace bravik::cli
