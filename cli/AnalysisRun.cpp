#include "cli/AnalysisRun.h"

#include <algorithm>
#include <thread>

#include "services/ShowResultCode.h"
#include "cli/CliContext.h"
#include "cli/SourceArgument.h"
#include "partitions/DeviceList.h"
#include "platform/Interrupts.h"

namespace bravik::cli {

void CliWindow::send(const MainWindowMessage& message) {
  HeadlessMainWindowSink::send(message);
  const auto* done = std::get_if<MsgAnalysisDone>(&message);
  if (!done || !controller) return;
  for (std::string line : controller->lastReportLines()) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The deep analysis repeats lines of the plain one; each is kept once.
    if (std::find(reportLines.begin(), reportLines.end(), line) == reportLines.end())
      reportLines.push_back(std::move(line));
  }
  if (done->deep) return;
  if (deep == DeepMode::Auto) {
    controller->onAnalysisDone(done->deep);
  } else if (deep == DeepMode::Always && !controller->stopWasRequested() && controller->analyser() &&
             controller->analyser()->canDeepAnalyse()) {
    controller->startDeepAnalysis();
  }
}

void InterruptWaiter::waitForInput(std::chrono::milliseconds limit) {
  std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(50)));
  if (controller && !stopAsked && platform::interruptRequested()) {
    stopAsked = true;
    controller->requestStop();
  }
}

int runAnalysis(const AnalysisRequest& request, AnalysisRun& run, std::string& error) {
  const std::string& sourceText = request.source;
  const SearchArgs& search = request.search;
  std::vector<std::uint32_t> excluded;
  bool typesChosen = false;
  if (!excludedTypesFor(search, excluded, typesChosen)) return kExitUsage;
  // The command line never writes the settings back, so the choice holds for this run only.
  if (typesChosen) cliContext().settings.setCpdarrNotSelFileTypes(excluded);
  SourceName name;
  int status = kExitOk;
  run.descriptor = search.asRaw
                       ? openRawSource(sourceText, search.clusterBytes, request.scanFlags, status, &name)
                       : openSource(sourceText, SourceUse::Analyse, request.scanFlags, status, &name);
  if (!run.descriptor) return status;

  ScanSharedObjects shared;
  shared.settings = &cliContext().settings;
  shared.mainWindow = &run.window;
  shared.folders = &run.folders;
  shared.treeLock = &run.treeLock;
  shared.tree = &run.tree;
  shared.currentItem = &run.currentItem;
  shared.status = &run.progress;
  shared.progress = &run.progress;
  shared.waiter = &run.waiter;
  run.controller = std::make_unique<ScanController>(shared);
  run.window.controller = run.controller.get();
  run.window.deep = search.deep || search.asRaw ? DeepMode::Always : request.deep;
  run.waiter.controller = run.controller.get();
  // A volume mounted read-write may change under the analysis: say so, then go on.
  DeviceList devices;
  if (name.form == SourceName::Form::Volume) {
    devices.Build();
    run.controller->setMountPointCheck([&devices](char letter) { return devices.CheckMountPoints(letter, true); });
  }

  platform::installInterruptHandler();
  if (!run.controller->startAnalysis(*run.descriptor)) {
    error = "cannot analyse " + sourceText + ": no analyser of this program accepts its file system";
    return kExitFailure;
  }
  run.controller->waitForWorker();
  if (run.waiter.stopAsked || run.controller->stopWasRequested()) return kExitInterrupted;
  if (failed(run.controller->lastResult())) {
    error = "the analysis of " + sourceText + " ended early: " + resultCodeText(run.controller->lastResult());
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace bravik::cli
