// bravik-cli: the headless front end over the recovery core.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CrashReporter.h"
#include "app/Startup.h"
#include "cli/CliContext.h"
#include "cli/CliPrompter.h"
#include "cli/CrashReportCommand.h"
#include "cli/Commands.h"
#include "cli/PartitionsFileOption.h"
#include "partitions/PartitionTableScan.h"
#include "platform/DiskNamespace.h"

namespace {

bool parseFlags(const std::string& text, std::uint32_t& flags) {
  try {
    std::size_t used = 0;
    const unsigned long value = std::stoul(text, &used, 0);
    if (used != text.size() || value > 0xFFFFFFFFul) return false;
    flags = static_cast<std::uint32_t>(value);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bravik;
  // A crash offers its report through a fresh copy of this program (app/CrashReporter.h).
  if (argc == 3 && std::string(argv[1]) == kCrashReportArgument) return cli::runCrashReportCommand(argv[2]);
  installCrashReporter();
  CLI::App app{"Bravik: recovers deleted and lost files from disks, partitions and images.",
               "bravik-cli"};
  // At most one command; a missing or unknown one is told below.
  app.require_subcommand(0, 1);

  std::vector<std::string> attached;
  app.add_option("--attach-disk", attached,
                 "Attach an image file as the next physical disk (repeatable); whole-disk "
                 "images with partition tables are then examined like disks")
      ->type_name("IMAGE");
  std::string partitionsFile;
  app.add_option("--partitions-file", partitionsFile,
                 "Load the partitions a search saved (search-partitions --save) before the "
                 "command runs: they are listed and numbered with the disk's table partitions")
      ->type_name("FILE");
  std::string flagsText;
  app.add_option("--fs-flags", flagsText,
                 "File systems the table walk examines: 0x01 NTFS, 0x02 FAT32, 0x04 FAT16, "
                 "0x08 FAT12, 0x10 HFS family, 0x8000 unknown types as raw partitions "
                 "(default: the dwScanFS setting without 0x8000; every family but FAT12)");

  std::string session;
  app.add_option("--session", session,
                 "Load this session file (written by analyse --save-session or the windowed "
                 "program) in place of analysing a SOURCE: analyse lists it, cat and recover "
                 "read from it, analyse --deep goes on with its deep analysis")
      ->type_name("FILE");

  std::vector<cli::DefinedCommand> commands;
  for (cli::CommandDefiner define : cli::registeredCommands()) {
    commands.push_back(define(app));
    // The global options may also follow the command's name.
    commands.back().subcommand->fallthrough();
  }

  app.footer(
      "SOURCE is X: (a volume), disk:N (a whole disk), disk:N:P or PATH@P (partition P as "
      "`tables` numbers them), or PATH (an image file or block device; a whole disk is examined "
      "for its partitions). Sources are always opened read-only. Disk N numbers the machine's "
      "whole disks sorted by name, then the attached images.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const std::vector<std::string> rest = app.remaining();
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && app.get_subcommands().empty() && !rest.empty()) {
      std::fprintf(stderr, "bravik-cli: %s is not a command; --help lists them\n", rest.front().c_str());
      return cli::kExitUsage;
    }
    const int code = app.exit(e);
    return code == 0 ? cli::kExitOk : cli::kExitUsage;
  }
  const cli::DefinedCommand* chosen = nullptr;
  for (const cli::DefinedCommand& command : commands)
    if (command.subcommand->parsed()) chosen = &command;
  if (!chosen) {
    std::fprintf(stderr, "bravik-cli: no command was given; --help lists them\n");
    return cli::kExitUsage;
  }
  // Questions (the read-write mount warning) are answered with "go on"; each is printed.
  static cli::CliPrompter answersYes;
  setPrompter(&answersYes);

  // The program's own start-up: resource library and settings. The windowed program's
  // command-line modes are not read from the CLI's arguments.
  ApplicationContext& context = cli::cliContext();
  const char* const programOnly[] = {argv[0]};
  if (!startUp(context, 1, programOnly)) return cli::kExitFailure;

  // Raw partitions belong to the partition search; a table listing shows them only on request.
  cli::CommonOptions common;
  common.scanFlags = context.settings.dwScanFS() & ~kScanRawPartitions;
  if (!flagsText.empty() && !parseFlags(flagsText, common.scanFlags)) {
    std::fprintf(stderr, "bravik-cli: --fs-flags needs a number, e.g. 0x1F\n");
    return cli::kExitUsage;
  }
  common.session = session;
  for (const std::string& image : attached) platform::attachDiskImage(image);
  if (!partitionsFile.empty()) {
    if (const int status = cli::loadPartitionsFileOption(partitionsFile); status != cli::kExitOk) return status;
  }
  return chosen->run(common);
}
