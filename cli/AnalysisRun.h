#pragma once
// One analysis of a source as the main window runs it, without a window: the scan controller
// with its two analysers and worker, the folder model and its lock, the headless folder tree,
// progress on the terminal, and Ctrl-C asking the worker to stop.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "app/ScanController.h"
#include "cli/Commands.h"
#include "cli/SearchOptions.h"
#include "cli/TerminalProgress.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"

namespace bravik::cli {

// The main window of the command line: keeps the messages and starts the deep analysis after a
// plain one as the chosen mode says.
class CliWindow : public HeadlessMainWindowSink {
 public:
  void send(const MainWindowMessage& message) override;
  ScanController* controller = nullptr;
  DeepMode deep = DeepMode::Auto;
  std::vector<std::string> reportLines;  // of every analysis that ended, each line once
  // The result of the first analysis that ended on an error: a deep analysis that follows a
  // failed one by itself does not make the run a success.
  ResultCode firstFailure = 0;
};

// Waits for the worker while watching for Ctrl-C, which asks the worker to stop once.
class InterruptWaiter : public UiWaiter {
 public:
  void waitForInput(std::chrono::milliseconds limit) override;
  ScanController* controller = nullptr;
  bool stopAsked = false;
};

struct AnalysisRun {
  Ref<SourceInfo> descriptor;
  FolderMap folders;
  TreeLock treeLock{false};
  HeadlessTreeWindow tree;
  std::atomic<TreeItem> currentItem{0};
  CliWindow window;
  TerminalProgress progress;
  InterruptWaiter waiter;
  std::unique_ptr<ScanController> controller;
};

// What one run analyses and how: the SOURCE, the file systems a table walk examines, whether the
// deep analysis follows (SearchArgs::deep and asRaw make it follow in any case), and the
// content search's options.
struct AnalysisRequest {
  std::string source;
  std::uint32_t scanFlags = 0;
  DeepMode deep = DeepMode::Auto;
  SearchArgs search;
  // A session file to load in place of the analysis (SOURCE is then empty): the deep analysis
  // follows it only when asked for (SearchArgs::deep).
  std::string session;
  // A session file to write once the analysis (or the load) and its deep analysis have ended.
  std::string saveSession;
};

// Opens the request's SOURCE as the volume to analyse (see SourceArgument.h; with --as-raw as a
// raw area), sets the types the run leaves out, and runs the analysis (and the deep analysis) to
// its end or to an interrupt; or loads the request's session instead. Then saves the session
// when asked to. Returns kExitOk, kExitInterrupted, or the failure status: kExitUsage or
// kExitFailure when there is nothing to analyse (the reason already printed on standard error,
// `error` empty), kExitFailure with `error` set when no analyser accepts the volume, the analysis
// failed, the session's volume is not there or the session cannot be written, kExitUsage with
// `error` set when the session file is damaged or of another kind.
int runAnalysis(const AnalysisRequest& request, AnalysisRun& run, std::string& error);

}  // namespace bravik::cli
