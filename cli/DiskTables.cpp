#include "cli/DiskTables.h"

#include "services/ShowResultCode.h"
#include "io/SectorSource.h"
#include "partitions/DiskPartitionList.h"

namespace bravik::cli {

std::string openFailureMessage(const std::string& what, ResultCode error) {
  std::string message = "cannot open " + what + ": " + resultCodeText(error);
  if (error == rc::WinAccessDenied) message += " (reading devices usually needs root: try sudo)";
  return message;
}

bool listPartitions(DiskInfo& disk, std::uint32_t scanFlags, std::string& error) {
  {
    // Whether the disk opens at all, so that its failure gets the open message.
    Ref<SectorSource> source = disk.CreateSource();
    if (!source->Open(true)) {
      error = openFailureMessage(disk.DisplayName(), source->LastOpenError());
      return false;
    }
    source->Close();
  }
  const ResultCode result = listDiskPartitions(disk, scanFlags);
  if (failed(result)) {
    error = disk.DisplayName() + ": " + resultCodeText(result);
    return false;
  }
  return true;
}

}  // namespace bravik::cli
