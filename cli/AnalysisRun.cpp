#include "cli/AnalysisRun.h"

#include "cli/SourceSpec.h"
#include "fs/AnalyzerFactory.h"

namespace bravik::cli {

bool runAnalysis(const std::string& sourceText, std::uint32_t scanFlags, AnalysisRun& run,
                 std::string& error) {
  SourceSpec spec;
  if (!parseSourceSpec(sourceText, spec)) {
    error = sourceText + " does not name a source";
    return false;
  }
  run.descriptor = resolveSource(spec, false, scanFlags, error);
  if (!run.descriptor) return false;
  run.analyser = createAnalyser(*run.descriptor, false, &run.report);
  if (!run.analyser) {
    error = "cannot analyse " + sourceText + ": no analyser of this program accepts its file system";
    return false;
  }
  run.chanceAnalyser = createAnalyser(*run.descriptor->Clone(), true, nullptr);

  AnalysisContext context;
  context.cancel = &run.cancel;
  context.status = &run.progress;
  context.progress = &run.progress;
  context.folders = &run.folders;
  context.tree = &run.tree;
  context.currentItem = &run.currentItem;
  context.treeLock = &run.treeLock;
  context.chanceAnalyser = run.chanceAnalyser.get();
  context.chanceLock = &run.chanceLock;
  context.report = &run.report;
  context.mainWindow = &run.window;
  run.result = run.analyser->analyse(context);
  return true;
}

}  // namespace bravik::cli
