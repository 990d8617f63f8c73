/*
 * Implements the tables command. It accepts only a whole disk (disk:N or a path), opens it as a
 * disk and reads its partition tables with listTables. The partitions found are printed either as
 * the shared text table or as one indented JSON object.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

#include "cli/Commands.h"
#include "cli/DiskTables.h"
#include "cli/PartitionJson.h"
#include "cli/SourceArgument.h"
#include "partitions/DiskInfo.h"

namespace bravik::cli {

namespace {

struct TablesOptions {
  std::string disk;
  bool json = false;
};

void printJson(DiskInfo& disk) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& p : disk.Found()) list.push_back(partitionJson(*p));
  // dump(2) indents by two spaces, unlike the one-line JSON of search-partitions.
  std::printf("%s\n", nlohmann::json{{"partitions", list}}.dump(2).c_str());
}

int runTables(const TablesOptions& options, const CommonOptions& common) {
  SourceName name;
  // Volume letters and single partitions are refused here as usage errors, before anything is
  // opened.
  if (!parseSourceName(options.disk, name) ||
      (name.form != SourceName::Form::Disk && name.form != SourceName::Form::Path)) {
    std::fprintf(stderr, "bravik-cli: %s is not a disk (use disk:N or a path)\n", options.disk.c_str());
    return kExitUsage;
  }
  int status = kExitOk;
  Ref<SourceInfo> descriptor = openSource(options.disk, SourceUse::Disk, common.scanFlags, status);
  if (!descriptor) return status;
  Ref<DiskInfo> disk = Ref<DiskInfo>::share(static_cast<DiskInfo*>(descriptor.get()));
  const OpenedSource listed = listTables(disk, common.scanFlags);
  if (listed.outcome != OpenedSource::Outcome::Opened) {
    // A failure to read the tables adds to the message the permission hint for its error code.
    std::fprintf(stderr, "bravik-cli: %s%s\n", listed.message.c_str(), permissionHint(listed.error).c_str());
    return kExitFailure;
  }
  if (options.json)
    printJson(*disk);
  else
    printPartitionTable(stdout, *disk);
  return kExitOk;
}

DefinedCommand defineTablesCommand(CLI::App& program) {
  auto options = std::make_shared<TablesOptions>();
  CLI::App* tables = program.add_subcommand("tables", "List the partitions found in a disk's tables");
  tables->add_option("DISK", options->disk, "disk:N, or an image file or block device taken as a whole disk")
      ->required();
  tables->add_flag("--json", options->json, "Print a JSON object with an array \"partitions\"");
  return {tables, [options](const CommonOptions& common) { return runTables(*options, common); }};
}

const CommandRegistration registration{20, defineTablesCommand};

}  // namespace

}  // namespace bravik::cli
