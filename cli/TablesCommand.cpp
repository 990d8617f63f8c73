#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>

#include "base/SizeText.h"
#include "cli/Commands.h"
#include "cli/DiskTables.h"
#include "cli/SourceArgument.h"
#include "partitions/DiskInfo.h"

namespace bravik::cli {

int runTables(const std::string& diskText, bool json, std::uint32_t scanFlags) {
  SourceArgument argument;
  if (!parseSourceArgument(diskText, argument) ||
      (argument.form != SourceArgument::Form::Disk && argument.form != SourceArgument::Form::Path)) {
    std::fprintf(stderr, "bravik-cli: %s is not a disk (use disk:N or a path)\n", diskText.c_str());
    return kExitUsage;
  }
  std::string error;
  Ref<SourceInfo> descriptor = resolveSource(argument, true, scanFlags, error);
  if (!descriptor) {
    std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
    return kExitFailure;
  }
  auto& disk = static_cast<DiskInfo&>(*descriptor);
  if (!listPartitions(disk, scanFlags, error)) {
    std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
    return kExitFailure;
  }
  const auto partitions = disk.Found();
  if (json) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& p : partitions) {
      list.push_back({{"kind", p->fsKind()},
                      {"fs", p->FileSystemName()},
                      {"start", p->start()},
                      {"count", p->count()},
                      {"sector_size", p->sectorSize()},
                      {"flags", p->flags()},
                      {"confidence", p->ConfidenceScore()},
                      {"name", p->DisplayName()}});
    }
    std::printf("%s\n", nlohmann::json{{"partitions", list}}.dump(2).c_str());
    return kExitOk;
  }
  std::printf("Disk %u: %s\n", disk.number(), disk.DisplayName().c_str());
  if (partitions.empty()) {
    std::printf("No partitions found.\n");
    return kExitOk;
  }
  std::printf("%-5s %-6s %12s %12s %10s %5s  %s\n", "Part", "FS", "Start", "Sectors", "Size",
              "Conf", "Name");
  for (std::size_t i = 0; i < partitions.size(); ++i) {
    const auto& p = partitions[i];
    std::printf("%-5zu %-6s %12" PRIu64 " %12" PRIu64 " %10s %5d  %s\n", i,
                p->FileSystemName().c_str(), p->start(), p->count(),
                sizeText1(static_cast<double>(p->count()) * p->sectorSize()).c_str(),
                p->ConfidenceScore(), p->DisplayName().c_str());
  }
  return kExitOk;
}

}  // namespace bravik::cli
