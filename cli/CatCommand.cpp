/*
 * Writes the content of one file, found by an analysis or in a loaded session, to standard output.
 * runCat checks the positional arguments and has runAnalysis build the folder tree without asking
 * for the deep analysis. It then looks up the exact path among the tree's entries, opens the
 * chosen stream through the controller's analyser and copies it out in blocks.
 */
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "services/OperationReport.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/FoundEntries.h"
#include "cli/SearchOptions.h"

namespace bravik::cli {

namespace {

struct CatOptions {
  std::string source;
  std::string path;
  std::string stream;
  SearchArgs search;
};

int runCat(const CatOptions& options, const CommonOptions& common) {
  // With a session the one positional argument is the PATH.
  const bool fromSession = !common.session.empty();
  // A usage error covers both wrong cases: a session given together with a PATH, or neither a
  // session nor a PATH.
  if (fromSession == !options.path.empty()) {
    std::fprintf(stderr, "bravik-cli: cat takes SOURCE PATH, or PATH with --session FILE\n");
    return kExitUsage;
  }
  const std::string sourceText = fromSession ? std::string() : options.source;
  const std::string& path = fromSession ? options.source : options.path;
  AnalysisRun run;
  std::string error;
  const int status = runAnalysis(
      {sourceText, common.scanFlags, DeepMode::Never, options.search, common.session, {}}, run, error);
  // An empty error means runAnalysis already printed the reason on standard error.
  if (status != kExitOk) {
    if (!error.empty()) std::fprintf(stderr, "bravik-cli: %s\n", error.c_str());
    if (status == kExitInterrupted) std::fprintf(stderr, "bravik-cli: interrupted\n");
    return status;
  }
  // The first file listed under that path; a live file is preferred to a deleted one.
  std::optional<FoundEntry> found;
  forEachEntry(run.tree, run.folders, run.treeLock, [&](const FoundEntry& e) {
    if (e.folder || e.path != path) return;
    // The first match is kept and is replaced only by a live entry arriving after a deleted one.
    // For entries deleted, deleted, live, the third wins; for live, live, the first stays.
    if (!found || (found->deleted && !e.deleted)) found = e;
  });
  if (!found) {
    std::fprintf(stderr, "bravik-cli: no file %s was found on %s\n", path.c_str(),
                 fromSession ? common.session.c_str() : sourceText.c_str());
    return kExitFailure;
  }
  OperationReport report;
  std::unique_ptr<FileReader> reader = run.controller->analyser()->openStream(found->location, found->size, options.stream, &report);
  if (!reader) {
    std::fprintf(stderr, "bravik-cli: %s cannot be read\n", path.c_str());
    for (const std::string& line : report.lines()) std::fprintf(stderr, "%s\n", line.c_str());
    return kExitFailure;
  }
  std::vector<char> buffer(1 << 20);
  std::uint64_t offset = 0;
  const std::uint64_t size = reader->size();
  // Copies in 1 MiB reads. A read that returns 0 before size is reached ends the command with
  // failure, after the bytes read so far were already written.
  while (offset < size) {
    const std::uint32_t got = reader->read(offset, static_cast<std::uint32_t>(buffer.size()), buffer.data());
    if (got == 0) {
      std::fprintf(stderr, "bravik-cli: %s ends early at byte %llu\n", path.c_str(),
                   static_cast<unsigned long long>(offset));
      return kExitFailure;
    }
    std::fwrite(buffer.data(), 1, got, stdout);
    offset += got;
  }
  std::fflush(stdout);
  return kExitOk;
}

DefinedCommand defineCatCommand(CLI::App& program) {
  // The options live in a shared_ptr because the parser writes into them and the handler reads
  // them after defineCatCommand has returned.
  auto options = std::make_shared<CatOptions>();
  CLI::App* cat = program.add_subcommand("cat", "Write one found file's content to standard output");
  cat->add_option("SOURCE", options->source, "As for analyse (with --session: the PATH)")->required();
  cat->add_option("PATH", options->path, "The file's path as analyse lists it");
  cat->add_option("--stream", options->stream, "A named data stream of the file");
  addSearchOptions(*cat, options->search);
  return {cat, [options](const CommonOptions& common) { return runCat(*options, common); }};
}

const CommandRegistration registration{50, defineCatCommand};

}  // namespace

}  // namespace bravik::cli
