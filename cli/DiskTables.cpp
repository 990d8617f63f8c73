/*
 * Prints a disk's found partitions as a fixed-width table, and builds the texts for failures to
 * open a device.
 */
#include "cli/DiskTables.h"

#include <cinttypes>

#include "app/VolumeOpening.h"
#include "base/SizeText.h"
#include "platform/UserRights.h"

namespace bravik::cli {

void printPartitionTable(std::FILE* out, DiskInfo& disk) {
  const auto partitions = disk.Found();
  std::fprintf(out, "Disk %u: %s\n", disk.number(), disk.DisplayName().c_str());
  // A disk with no found partitions gets its title line and this notice, without column heads.
  if (partitions.empty()) {
    std::fprintf(out, "No partitions found.\n");
    return;
  }
  printPartitionHeader(out);
  for (std::size_t i = 0; i < partitions.size(); ++i)
    printPartitionLine(out, std::to_string(i), *partitions[i]);
}

void printPartitionHeader(std::FILE* out) {
  std::fprintf(out, "%-5s %-6s %12s %12s %10s %5s  %s\n", "Part", "FS", "Start", "Sectors", "Size",
               "Conf", "Name");
}

void printPartitionLine(std::FILE* out, const std::string& label, PartitionInfo& p) {
  std::fprintf(out, "%-5s %-6s %12" PRIu64 " %12" PRIu64 " %10s %5d  %s\n", label.c_str(),
               p.FileSystemName().c_str(), p.start(), p.count(),
               sizeText1(static_cast<double>(p.count()) * p.sectorSize()).c_str(),
               p.ConfidenceScore(), p.DisplayName().c_str());
}

std::string permissionHint(ResultCode error) {
  // Root was refused for another reason than rights: telling it to use sudo would mislead.
  return error == rc::WinAccessDenied && !platform::runningAsRoot()
             ? " (reading devices usually needs root: try sudo)"
             : "";
}

std::string openFailureMessage(const std::string& what, ResultCode error) {
  // The hint is appended only for an access refusal while not running as root; other failures read
  // as openFailureText gives them.
  return openFailureText(what, error) + permissionHint(error);
}

}  // namespace bravik::cli
