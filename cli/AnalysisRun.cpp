/*
 * Runs one command-line analysis to its end. runAnalysis checks the arguments, then either opens
 * the source and analyses it or loads a session file. It waits for the worker thread, turns the
 * outcome into an exit status and saves a session on success. makeController wires an
 * AnalysisRun's members into a ScanController and gives CliWindow and InterruptWaiter a pointer
 * back to it. CliWindow decides, at each MsgAnalysisDone, whether a deep analysis follows, and
 * InterruptWaiter turns Ctrl-C into one stop request.
 */
#include "cli/AnalysisRun.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "services/ShowResultCode.h"
#include "base/TextFormat.h"
#include "app/session/SessionFile.h"
#include "cli/CliContext.h"
#include "cli/SourceArgument.h"
#include "partitions/DeviceList.h"
#include "platform/Interrupts.h"

namespace bravik::cli {

void CliWindow::send(const MainWindowMessage& message) {
  HeadlessMainWindowSink::send(message);
  const auto* done = std::get_if<MsgAnalysisDone>(&message);
  if (!done || !controller) return;
  // Only the first failure is kept, so a deep analysis that ends without error does not hide a
  // failure of the plain one. runAnalysis prefers it over lastResult.
  if (failed(controller->lastResult()) && !failed(firstFailure)) firstFailure = controller->lastResult();
  for (std::string line : controller->lastReportLines()) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The deep analysis repeats lines of the plain one; each is kept once.
    if (std::find(reportLines.begin(), reportLines.end(), line) == reportLines.end())
      reportLines.push_back(std::move(line));
  }
  // A finished deep analysis starts nothing more. After the plain one, Auto leaves the choice to
  // the controller and Never does nothing. Always starts the deep analysis unless a stop was asked
  // or the analyser cannot go deeper.
  if (done->deep) return;
  if (deep == DeepMode::Auto) {
    controller->onAnalysisDone(done->deep);
  } else if (deep == DeepMode::Always && !controller->stopWasRequested() && controller->analyser() &&
             controller->analyser()->canDeepAnalyse()) {
    controller->startDeepAnalysis();
  }
}

void InterruptWaiter::waitForInput(std::chrono::milliseconds limit) {
  // Sleeping at most 50 ms bounds the delay between Ctrl-C and the stop request, and stopAsked
  // makes requestStop happen once.
  std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(50)));
  if (controller && !stopAsked && platform::interruptRequested()) {
    stopAsked = true;
    controller->requestStop();
  }
}

namespace {

// The scan controller of `run` over its model, tree, terminal progress and Ctrl-C watch.
void makeController(AnalysisRun& run, DeepMode deep) {
  ScanSharedObjects shared;
  shared.settings = &cliContext().settings;
  shared.mainWindow = &run.window;
  shared.folders = &run.folders;
  shared.treeLock = &run.treeLock;
  shared.tree = &run.tree;
  shared.currentItem = &run.currentItem;
  // One terminal progress object takes both the status text and the progress bar.
  shared.status = &run.progress;
  shared.progress = &run.progress;
  shared.waiter = &run.waiter;
  run.controller = std::make_unique<ScanController>(shared);
  // These back pointers must be set before an analysis starts, because send and waitForInput do
  // nothing while controller is null.
  run.window.controller = run.controller.get();
  run.window.deep = deep;
  run.waiter.controller = run.controller.get();
}

// A load failure that comes from the file's content rather than from the machine.
bool sessionDamaged(ResultCode code) {
  // The four excluded codes concern the machine: an absent volume, an unopened source, a partition
  // not added, or no analyser. Any other own code blames the file and makes the load a usage
  // error, on which nothing is listed.
  return isOwnCode(code) && code != kSessionVolumeAbsent && code != kSavedSourceUnopened &&
         code != kPartitionNotAdded && code != kNoAnalyser;
}

// Loads the request's session into `run`; with --deep the deep analysis goes on from it.
int loadSessionRun(const AnalysisRequest& request, AnalysisRun& run, std::string& error) {
  // With Never, a loaded session goes on to the deep analysis only when --deep asks for it. That
  // analysis is started below, not by CliWindow.
  makeController(run, DeepMode::Never);
  DeviceList devices;
  devices.Build();
  const ResultCode code = loadSession(*run.controller, devices, request.session);
  if (failed(code)) {
    error = code == kSessionVolumeAbsent
                ? "the volume of the session " + request.session + " is not present"
                : "cannot load the session " + request.session + ": " + sessionFailureText(code, true);
    if (code == rc::UnsupportedVersion || code == rc::ArchiveFormat) error += formatText(" (0x%08X)", {code});
    return sessionDamaged(code) ? kExitUsage : kExitFailure;
  }
  run.descriptor = Ref<SourceInfo>::share(run.controller->volume());
  if (!request.search.deep) return kExitOk;
  platform::installInterruptHandler();
  if (!run.controller->startDeepAnalysis()) {
    error = "the deep analysis cannot go on from the session " + request.session;
    return kExitFailure;
  }
  run.controller->waitForWorker();
  return kExitOk;
}

// Opens the request's SOURCE and analyses it.
int analyseSource(const AnalysisRequest& request, AnalysisRun& run, std::string& error) {
  const std::string& sourceText = request.source;
  const SearchArgs& search = request.search;
  SourceName name;
  int status = kExitOk;
  // --as-raw opens the source as a raw area of clusterBytes clusters, and otherwise it is opened
  // for analysis. When opening fails, status carries the exit status.
  run.descriptor = search.asRaw
                       ? openRawSource(sourceText, search.clusterBytes, request.scanFlags, status, &name)
                       : openSource(sourceText, SourceUse::Analyse, request.scanFlags, status, &name);
  if (!run.descriptor) return status;
  // --deep and --as-raw both make CliWindow start the deep analysis after the plain one.
  makeController(run, search.deep || search.asRaw ? DeepMode::Always : request.deep);
  // A volume mounted read-write may change under the analysis: say so, then go on.
  DeviceList devices;
  // Only a source named as a volume gets the mount-point check, and the device list is built just
  // for it.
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
  return kExitOk;
}

}  // namespace

int runAnalysis(const AnalysisRequest& request, AnalysisRun& run, std::string& error) {
  const SearchArgs& search = request.search;
  // A session replaces both SOURCE and --as-raw, and one of SOURCE or --session is required.
  if (!request.session.empty() && (!request.source.empty() || search.asRaw)) {
    std::fprintf(stderr, "bravik-cli: --session FILE takes the place of SOURCE%s\n",
                 search.asRaw ? " and of --as-raw" : "");
    return kExitUsage;
  }
  if (request.session.empty() && request.source.empty()) {
    std::fprintf(stderr, "bravik-cli: SOURCE (or --session FILE) is required\n");
    return kExitUsage;
  }
  std::vector<std::uint32_t> excluded;
  bool typesChosen = false;
  if (!excludedTypesFor(search, excluded, typesChosen)) return kExitUsage;
  // The command line never writes the settings back, so the choice holds for this run only.
  if (typesChosen) cliContext().settings.setCpdarrNotSelFileTypes(excluded);
  const int status = request.session.empty() ? analyseSource(request, run, error)
                                             : loadSessionRun(request, run, error);
  if (status != kExitOk) return status;
  const std::string what = request.session.empty() ? request.source : request.session;
  // An interruption is reported ahead of any failure, and it also skips saving the session.
  if (run.waiter.stopAsked || run.controller->stopWasRequested()) return kExitInterrupted;
  const ResultCode result = failed(run.window.firstFailure) ? run.window.firstFailure : run.controller->lastResult();
  if (failed(result)) {
    error = "the analysis of " + what + " ended early: " + resultCodeText(result);
    return kExitFailure;
  }
  if (!request.saveSession.empty()) {
    const ResultCode saved = saveSession(*run.controller, request.saveSession);
    if (failed(saved)) {
      error = "cannot save the session " + request.saveSession + ": " + sessionFailureText(saved, false);
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace bravik::cli
