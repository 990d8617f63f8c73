#include <nlohmann/json.hpp>

#include <cinttypes>
#include <cstdio>

#include "services/ResourceLibrary.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/FoundEntries.h"

namespace bravik::cli {

namespace {

std::string chanceText(std::int32_t chance) {
  if (chance >= ChanceGood && chance <= ChancePoor) return resourceText(61237 + static_cast<std::uint32_t>(chance));
  if (chance == ChanceUnknown) return "???";
  return {};
}

}  // namespace

int runAnalyse(const std::string& sourceText, bool json, bool deletedOnly, bool noChance,
               DeepMode deep, std::uint32_t scanFlags) {
  AnalysisRun run;
  std::string error;
  const int status = runAnalysis(sourceText, scanFlags, deep, run, error);
  if (!run.controller || (status == kExitFailure && !run.controller->analyser())) {
    std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
    return status;
  }
  // Entries are printed as they are walked; the JSON document is written piece by piece.
  bool first = true;
  if (json) std::printf("{\n  \"entries\": [");
  forEachEntry(run.tree, run.folders, run.treeLock, [&](const FoundEntry& e) {
    if (deletedOnly && !e.deleted) return;
    // Estimates are asked for deleted files only, as the file list does.
    const std::int32_t chance = (!noChance && !e.folder && e.deleted)
                                    ? run.controller->computeProbability(e.folderId, e.fileId)
                                    : ChanceNone;
    if (json) {
      const nlohmann::json entry{{"path", e.path},
                                 {"name", e.name},
                                 {"type", e.folder ? "folder" : "file"},
                                 {"size", e.size},
                                 {"deleted", e.deleted},
                                 {"chance", chance},
                                 {"created", isoTime(e.created)},
                                 {"modified", isoTime(e.modified)},
                                 {"folder_id", e.folderId},
                                 {"file_id", e.fileId}};
      std::printf("%s\n    %s", first ? "" : ",",
                  entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
      first = false;
    } else if (e.folder) {
      std::printf("%s/%s\n", e.path.c_str(), e.deleted ? "  (deleted)" : "");
    } else {
      std::printf("%14" PRIu64 " %c %-8s %-20s %-20s %s\n", e.size, e.deleted ? '*' : ' ',
                  chanceText(chance).c_str(), isoTime(e.modified).c_str(),
                  isoTime(e.created).c_str(), e.path.c_str());
    }
  });
  if (json) {
    const nlohmann::json report(run.window.reportLines);
    std::printf("\n  ],\n  \"report\": %s,\n  \"interrupted\": %s\n}\n",
                report.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str(),
                status == kExitInterrupted ? "true" : "false");
  }
  if (status == kExitInterrupted) std::fprintf(stderr, "bravik-cli: interrupted; the results so far are listed\n");
  if (status == kExitFailure) std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
  return status;
}

}  // namespace bravik::cli
