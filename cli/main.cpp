// bravik-cli: the headless front end over the recovery core.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "base/HeadlessPrompter.h"
#include "services/ResourceLibrary.h"
#include "app/Startup.h"
#include "cli/CliContext.h"
#include "cli/Commands.h"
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
  CLI::App app{"Bravik: recovers deleted and lost files from disks, partitions and images.",
               "bravik-cli"};
  app.require_subcommand(1);

  std::vector<std::string> attached;
  app.add_option("--attach-disk", attached,
                 "Attach an image file as the next physical disk (repeatable); whole-disk "
                 "images with partition tables are then examined like disks")
      ->type_name("IMAGE");
  std::string flagsText;
  app.add_option("--fs-flags", flagsText,
                 "File systems the table walk examines: 0x01 NTFS, 0x02 FAT32, 0x04 FAT16, "
                 "0x08 FAT12, 0x10 HFS family, 0x8000 unknown types as raw partitions "
                 "(default: the dwScanFS setting without 0x8000; every family but FAT12)");

  std::string disk;
  bool json = false;
  auto* devicesCommand = app.add_subcommand(
      "devices", "List the volumes, the disks with the partitions in their tables, and attached images");
  devicesCommand->add_flag("--json", json, "Print a JSON object with arrays \"volumes\" and \"disks\"");
  auto* tables = app.add_subcommand("tables", "List the partitions found in a disk's tables");
  tables->add_option("DISK", disk, "disk:N, or an image file or block device taken as a whole disk")
      ->required();
  tables->add_flag("--json", json, "Print a JSON object with an array \"partitions\"");

  std::string source;
  std::uint64_t start = 0, count = 1;
  auto* sectors = app.add_subcommand("sectors", "Print a hexadecimal dump of sectors");
  sectors->add_option("SOURCE", source, "X: (volume), disk:N, disk:N:P (partition), or a path")
      ->required();
  sectors->add_option("START", start, "First sector")->required();
  sectors->add_option("COUNT", count, "Number of sectors")->required();

  std::string analysed;
  bool deletedOnly = false, noChance = false;
  auto* analyse = app.add_subcommand("analyse", "Analyse a volume and list every folder and file found");
  analyse->add_option("SOURCE", analysed, "X:, disk:N:P, or a path to a volume image or device")
      ->required();
  analyse->add_flag("--json", json, "Print a JSON object with an array \"entries\"");
  analyse->add_flag("--deleted-only", deletedOnly, "List deleted entries only");
  analyse->add_flag("--no-chance", noChance, "Do not estimate recovery chances");
  bool deepAlways = false, deepNever = false;
  auto* deepFlag = analyse->add_flag("--deep", deepAlways, "Go on with the deep analysis in any case");
  analyse->add_flag("--no-deep", deepNever,
                    "Never go on with the deep analysis (by default it follows a plain analysis "
                    "that found 16 folders or fewer)")
      ->excludes(deepFlag);

  std::string catSource, catPath, streamName;
  auto* cat = app.add_subcommand("cat", "Write one found file's content to standard output");
  cat->add_option("SOURCE", catSource, "As for analyse")->required();
  cat->add_option("PATH", catPath, "The file's path as analyse lists it")->required();
  cat->add_option("--stream", streamName, "A named data stream of the file");

  cli::RecoverArgs recoverArgs;
  std::string replaceChar;
  auto* recover = app.add_subcommand(
      "recover", "Write found files to a folder: by default every deleted file of every folder");
  recover->add_option("SOURCE", recoverArgs.source, "As for analyse")->required();
  recover->add_option("PATH", recoverArgs.paths,
                      "Folders (with everything below them) or files, as analyse lists them");
  recover->add_option("--out", recoverArgs.outputFolder, "The folder to write to (created when missing)")
      ->required();
  recover->add_flag("--all", recoverArgs.allFiles,
                    "Write existing files too (always so for a partition, or when a PATH names "
                    "an existing file or a folder that is not deleted)");
  recover->add_flag("--structure", recoverArgs.structure,
                    "Recreate the folder path of each PATH below the output folder");
  recover->add_option("--on-conflict", recoverArgs.onConflict,
                      "When an output file exists: ask (on standard input), overwrite, skip or "
                      "rename (to NAME[Copy 001].EXT)")
      ->check(CLI::IsMember({"ask", "overwrite", "skip", "rename"}))
      ->default_str("skip");
  recover->add_option("--replace-char", replaceChar,
                      "The character that replaces characters a name cannot hold (default \"_\"; "
                      "with --on-conflict ask the name is asked for)");
  recover->add_flag("--streams,!--no-streams", recoverArgs.streams,
                    "Write the named data streams of NTFS files as FILE:STREAM (default: on)");
  recover->add_flag("--allow-same-device", recoverArgs.allowSameDevice,
                    "Write to an output folder on the device being recovered from (refused "
                    "otherwise: it can overwrite what is still to be recovered)");

  app.footer(
      "Sources are always opened read-only. Disk N numbers the machine's whole disks sorted by "
      "name, then the attached images.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? cli::kExitOk : cli::kExitUsage;
  }
  // Questions (the read-write mount warning) are answered with "go on"; each is printed.
  static HeadlessPrompter answersYes(stderr, true);
  setPrompter(&answersYes);

  // The program's own start-up: resource library and settings. The windowed program's
  // command-line modes are not read from the CLI's arguments.
  ApplicationContext& context = cli::cliContext();
  const char* const programOnly[] = {argv[0]};
  if (!startUp(context, 1, programOnly)) return cli::kExitFailure;

  // Raw partitions belong to the partition search; a table listing shows them only on request.
  std::uint32_t scanFlags = context.settings.dwScanFS() & ~kScanRawPartitions;
  if (!flagsText.empty() && !parseFlags(flagsText, scanFlags)) {
    std::fprintf(stderr, "bravik-cli: --fs-flags needs a number, e.g. 0x1F\n");
    return cli::kExitUsage;
  }
  for (const std::string& image : attached) platform::attachDiskImage(image);

  if (*devicesCommand) return cli::runDevices(json);
  if (*tables) return cli::runTables(disk, json, scanFlags);
  if (*analyse) {
    const cli::DeepMode deep = deepAlways ? cli::DeepMode::Always
                               : deepNever ? cli::DeepMode::Never
                                           : cli::DeepMode::Auto;
    return cli::runAnalyse(analysed, json, deletedOnly, noChance, deep, scanFlags);
  }
  if (*cat) return cli::runCat(catSource, catPath, streamName, scanFlags);
  if (*recover) {
    if (replaceChar.size() > 1) {
      std::fprintf(stderr, "bravik-cli: --replace-char takes one character\n");
      return cli::kExitUsage;
    }
    recoverArgs.replaceChar = replaceChar.empty() ? 0 : replaceChar[0];
    return cli::runRecover(recoverArgs, scanFlags);
  }
  return cli::runSectors(source, start, count, scanFlags);
}
