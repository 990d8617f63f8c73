#include <cstdio>
#include <optional>
#include <vector>

#include "services/OperationReport.h"
#include "cli/AnalysisRun.h"
#include "cli/Commands.h"
#include "cli/FoundEntries.h"

namespace bravik::cli {

int runCat(const std::string& sourceText, const std::string& path, const std::string& stream,
           std::uint32_t scanFlags) {
  AnalysisRun run;
  std::string error;
  const int status = runAnalysis(sourceText, scanFlags, DeepMode::Never, run, error);
  if (status != kExitOk) {
    std::fprintf(stderr, "bravik-cli: %s\n", error.empty() ? "interrupted" : error.c_str());
    return status;
  }
  // The first file listed under that path; a live file is preferred to a deleted one.
  std::optional<FoundEntry> found;
  forEachEntry(run.tree, run.folders, run.treeLock, [&](const FoundEntry& e) {
    if (e.folder || e.path != path) return;
    if (!found || (found->deleted && !e.deleted)) found = e;
  });
  if (!found) {
    std::fprintf(stderr, "bravik-cli: no file %s was found on %s\n", path.c_str(), sourceText.c_str());
    return kExitFailure;
  }
  OperationReport report;
  std::unique_ptr<FileReader> reader = run.controller->analyser()->openStream(found->location, found->size, stream, &report);
  if (!reader) {
    std::fprintf(stderr, "bravik-cli: %s cannot be read\n", path.c_str());
    for (const std::string& line : report.lines()) std::fprintf(stderr, "%s\n", line.c_str());
    return kExitFailure;
  }
  std::vector<char> buffer(1 << 20);
  std::uint64_t offset = 0;
  const std::uint64_t size = reader->size();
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

}  // namespace bravik::cli
