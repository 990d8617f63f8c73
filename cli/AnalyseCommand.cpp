/*
 * Defines the analyse subcommand. CLI11 options fill an AnalyseOptions, runAnalysis analyses the
 * source or loads a session, and runAnalyse then walks the resulting tree and prints every folder
 * and file. The output is either text lines or one JSON document written piece by piece. A filter
 * from the command line hides tree items before the walk. Deleted files get a recovery-chance
 * estimate from the controller.
 */
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>
#include <memory>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/FilterOptions.h"
#include "cli/FoundEntries.h"
#include "cli/SearchOptions.h"
#include "fs/TreeFilter.h"

namespace bravik::cli {

namespace {

std::string chanceText(std::int32_t chance) {
  if (chance >= ChanceGood && chance <= ChancePoor) return resourceText(TextId::ChanceGood + static_cast<std::uint32_t>(chance));
  if (chance == ChanceUnknown) return "???";
  return {};
}

struct AnalyseOptions {
  std::string source;
  bool json = false;
  FilterArgs filter;
  bool noChance = false;
  bool deepNever = false;
  SearchArgs search;
  std::string saveSession;
};

// A string as JSON, escaped by the JSON library (invalid UTF-8 replaced).
std::string jsonString(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// One entry as a compact JSON object with its keys in sorted order. Only the two names go
// through the library: building a whole JSON value for every entry took longer than analysing
// the volume.
void printJsonEntry(const FoundEntry& e, std::int32_t chance, bool first) {
  // first suppresses the comma before the first object. chance is printed as a number even when no
  // estimate was asked for.
  std::printf("%s\n    {\"chance\":%" PRId32 ",\"created\":\"%s\",\"deleted\":%s,\"file_id\":%" PRIu32
              ",\"folder_id\":%" PRIu32 ",\"modified\":\"%s\",\"name\":%s,\"path\":%s,\"size\":%" PRIu64
              ",\"type\":\"%s\"}",
              first ? "" : ",", chance, isoTime(e.created).c_str(), e.deleted ? "true" : "false", e.fileId,
              e.folderId, isoTime(e.modified).c_str(), jsonString(e.name).c_str(), jsonString(e.path).c_str(),
              e.size, e.folder ? "folder" : "file");
}

int runAnalyse(const AnalyseOptions& options, const CommonOptions& common) {
  const bool json = options.json;
  FileFilter filter;
  std::string filterError;
  // A bad filter is reported before anything is opened or analysed.
  if (!filterFromArgs(options.filter, filter, filterError)) {
    std::fprintf(stderr, "bravik-cli: %s\n", filterError.c_str());
    return kExitUsage;
  }
  const AnalysisRequest request{options.source, common.scanFlags,
                                options.deepNever ? DeepMode::Never : DeepMode::Auto, options.search,
                                common.session, options.saveSession};
  AnalysisRun run;
  std::string error;
  const int status = runAnalysis(request, run, error);
  // Nothing is listed without an analyser, nor from a session file that is damaged.
  if (!run.controller || status == kExitUsage || (status == kExitFailure && !run.controller->analyser())) {
    if (!error.empty()) std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
    return status;
  }
  std::unordered_set<TreeItem> hidden;
  // The filter yields the tree items to skip. Without an active filter the set stays empty.
  if (filter.isActive()) hidden = applyFilterToTree(run.tree, run.folders, run.treeLock, filter);
  // Entries are printed as they are walked; the JSON document is written piece by piece.
  bool first = true;
  if (json) std::printf("{\n  \"entries\": [");
  forEachEntry(run.tree, run.folders, run.treeLock, [&](const FoundEntry& e) {
    // Estimates are asked for deleted files only, as the file list does.
    const std::int32_t chance = (!options.noChance && !e.folder && e.deleted)
                                    ? run.controller->computeProbability(e.folderId, e.fileId)
                                    : ChanceNone;
    if (json) {
      printJsonEntry(e, chance, first);
      first = false;
    } else if (e.folder) {
      std::printf("%s/%s\n", e.path.c_str(), e.deleted ? "  (deleted)" : "");
    } else {
      std::printf("%14" PRIu64 " %c %-8s %-20s %-20s %s\n", e.size, e.deleted ? '*' : ' ',
                  chanceText(chance).c_str(), isoTime(e.modified).c_str(),
                  isoTime(e.created).c_str(), e.path.c_str());
    }
  }, &hidden);
  if (json) {
    // reportLines holds the report lines of the plain and deep analyses, each once, as CliWindow
    // collected them.
    const nlohmann::json report(run.window.reportLines);
    std::printf("\n  ],\n  \"report\": %s,\n  \"interrupted\": %s\n}\n",
                report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(),
                status == kExitInterrupted ? "true" : "false");
  }
  if (status == kExitInterrupted) std::fprintf(stderr, "bravik-cli: interrupted; the results so far are listed\n");
  if (status == kExitFailure) std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
  return status;
}

DefinedCommand defineAnalyseCommand(CLI::App& program) {
  // The options live in a shared_ptr because CLI11 writes into them while parsing, and the run
  // callback reads them later, after this function has returned.
  auto options = std::make_shared<AnalyseOptions>();
  CLI::App* analyse =
      program.add_subcommand("analyse", "Analyse a volume and list every folder and file found");
  analyse
      ->add_option("SOURCE", options->source,
                   "X:, disk:N:P, PATH@P, or a path to a volume image, a whole-disk image or a "
                   "device (a whole disk with one partition is analysed as that partition); "
                   "not with --session");
  analyse->add_option("--save-session", options->saveSession,
                      "Save the analysis as a session file once it has ended (not after Ctrl-C)")
      ->type_name("FILE");
  analyse->add_flag("--json", options->json, "Print a JSON object with an array \"entries\"");
  addFilterOptions(*analyse, options->filter);
  analyse->add_flag("--no-chance", options->noChance, "Do not estimate recovery chances");
  CLI::Option* deepFlag = addSearchOptions(*analyse, options->search);
  // --no-deep cannot be combined with the flag addSearchOptions returns, nor with --as-raw, which
  // always leads to the deep analysis.
  analyse
      ->add_flag("--no-deep", options->deepNever,
                 "Never go on with the deep analysis (by default it follows a plain analysis "
                 "that found 16 folders or fewer)")
      ->excludes(deepFlag)
      ->excludes("--as-raw");
  return {analyse, [options](const CommonOptions& common) { return runAnalyse(*options, common); }};
}

const CommandRegistration registration{40, defineAnalyseCommand};

}  // namespace

}  // namespace bravik::cli
