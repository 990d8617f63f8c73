#pragma once
// One analysis of a source as the main window runs it, without a window: the analyser, a second
// analyser for recovery estimates, the folder model and its lock, the headless folder tree and
// the operation report.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/HeadlessMainWindowSink.h"
#include "app/OperationReport.h"
#include "cli/TerminalProgress.h"
#include "fs/FolderMap.h"
#include "fs/FsAnalyzer.h"
#include "fs/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"

namespace bravik::cli {

struct AnalysisRun {
  Ref<SourceInfo> descriptor;
  std::unique_ptr<FsAnalyzer> analyser;
  std::unique_ptr<FsAnalyzer> chanceAnalyser;
  std::mutex chanceLock;
  FolderMap folders;
  TreeLock treeLock{false};
  HeadlessTreeWindow tree;
  HeadlessMainWindowSink window;
  OperationReport report;
  TerminalProgress progress;
  std::atomic<bool> cancel{false};
  std::atomic<TreeItem> currentItem{0};
  ResultCode result = 0;
};

// Resolves `sourceText` (see SourceSpec.h), creates both analysers and runs the analysis.
// False with `error` when there is nothing to analyse; an analysis that fails part-way is true
// with `run.result` set and its report lines kept.
bool runAnalysis(const std::string& sourceText, std::uint32_t scanFlags, AnalysisRun& run,
                 std::string& error);

}  // namespace bravik::cli
