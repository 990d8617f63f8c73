/*
 * Coordinates one worker slot, guarded by workerLock_, for analysis, deep analysis and image
 * writing, along with the recovery launcher and the two analysers of the examined volume. Starting
 * work takes the slot and counts a live thread under the lock. An ending worker first frees the
 * slot in releaseWorkerSlot, then drops the live count in endWorkerThread, notifying
 * workerChanged_ each time. User-interface waits go through waitUntil, which alternates a check
 * under the lock with handling window input. Finished threads are joined only once none is live.
 */
#include "app/ScanController.h"

#include <system_error>

#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "app/ImageJob.h"
#include "app/VolumeTruncation.h"
#include "platform/CrashSignals.h"
#include "app/settings/SettingsStore.h"
#include "fs/AnalyzerFactory.h"
#include "fs/ChanceRequest.h"

namespace bravik {

namespace {
// The longest single wait, for input or for a worker change, before the awaited condition is
// checked again.
constexpr std::chrono::milliseconds kInputWait{100};
}

ScanController::ScanController(const ScanSharedObjects& shared) : shared_(shared) {}

ScanController::~ScanController() { shutdown(); }

// The worker is stopped and its threads joined before any recovery is asked to stop; the launcher
// is joined last, once idle() says its job has ended.
void ScanController::shutdown() {
  stopWorker();
  waitUntil([this] { return liveThreads_ == 0; });
  joinEndedWorkers();
  if (!recoveries_.idle()) {
    recoveryStop_ = true;
    waitUntil([this] { return recoveries_.idle(); });
  }
  recoveries_.join();
}

void ScanController::joinEndedWorkers() {
  std::vector<std::thread> ended;
  {
    std::lock_guard<std::mutex> hold(workerLock_);
    // Threads are moved out under the lock and joined outside it, because a returning worker still
    // takes workerLock_ in endWorkerThread; while any thread is live, nothing is joined.
    if (liveThreads_ != 0) return;
    ended.swap(workers_);
  }
  for (std::thread& thread : ended) thread.join();
}

bool ScanController::startRecovery(std::unique_ptr<RecoveryJob> job) {
  if (recoveryRunning_) return false;
  recoveryStop_ = false;
  return recoveries_.start(std::move(job));
}

bool ScanController::workerRunning() const {
  std::lock_guard<std::mutex> hold(workerLock_);
  return workerRunning_;
}

std::vector<std::string> ScanController::lastReportLines() const {
  std::lock_guard<std::mutex> hold(workerLock_);
  return lastReportLines_;
}

bool ScanController::createAnalysers(SourceInfo& volume) {
  releaseAnalysers();
  OperationReport report;
  analyser_ = createAnalyser(volume, false, &report);
  if (!analyser_) {
    report.show();
    return false;
  }
  volume_ = Ref<SourceInfo>::share(&volume);
  // The second analyser, which answers probability estimates, may be missing without failing the
  // call. It is swapped in under analyserLock_ because computeProbability holds that lock while
  // using it.
  std::unique_ptr<FsAnalyzer> second = createAnalyser(volume, false, &report);
  if (shared_.settings) {
    const AnalysisOptions options = shared_.settings->analysisOptions();
    analyser_->setOptions(options);
    if (second) second->setOptions(options);
  }
  {
    std::lock_guard<std::mutex> hold(analyserLock_);
    probabilityAnalyser_ = std::move(second);
  }
  report.show();
  return true;
}

void ScanController::releaseAnalysers() {
  // A running worker is stopped before the analysers it uses are destroyed.
  if (workerRunning()) stopWorker();
  analyser_.reset();
  {
    std::lock_guard<std::mutex> hold(analyserLock_);
    probabilityAnalyser_.reset();
  }
  resultsUnsaved_ = true;
}

bool ScanController::startAnalysis(SourceInfo& volume) {
  if (workerRunning() || recoveryRunning_) return false;
  if (askSaveSession() == PromptAnswer::Cancel) return false;
  const char letter = volume.DriveLetter();
  // Only a drive letter from 'A' on goes through the mount-point check, and a false answer stops
  // the analysis before the tree is cleared.
  if (letter >= 'A' && mountPointCheck_ && !mountPointCheck_(letter)) return false;
  if (shared_.tree) shared_.tree->deleteAll();
  resultsUnsaved_ = true;
  if (!createAnalysers(volume)) return false;
  if (startWorker(false)) return true;
  prompter().messageBox(resourceText(TextId::AnalysisNotStarted), resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
  return false;
}

bool ScanController::startDeepAnalysis() {
  auto notStarted = [] {
    prompter().messageBox(resourceText(TextId::DeepAnalysisNotStarted),
                          resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
    return false;
  };
  if (!analyser_ || !analyser_->canDeepAnalyse()) return notStarted();
  if (workerRunning()) stopWorker();
  // The deep-analysis options may have changed since the analyser was made.
  if (shared_.settings) analyser_->setOptions(shared_.settings->analysisOptions());
  resultsUnsaved_ = true;
  // A start that fails shows the same message as a missing or unsuitable analyser.
  return startWorker(true) || notStarted();
}

bool ScanController::onAnalysisDone(bool deep) {
  // A stopped analysis does not go on by itself: the user asked for less, not for more.
  if (deep || !analyser_ || stoppedByUser_ || !shared_.folders) return false;
  // The deep analysis follows by itself only after a plain, unstopped analysis that found at most
  // kAutoDeepFolderLimit folders: 16 folders qualify, 17 do not.
  if (shared_.folders->count() > kAutoDeepFolderLimit || !analyser_->canDeepAnalyse()) return false;
  return startDeepAnalysis();
}

bool ScanController::startWorker(bool deep) {
  return startWorkerThread([this, deep] { runWorker(deep); });
}

bool ScanController::startImageWriting(ImageJob& job, ProgressSink* progress) {
  if (recoveryRunning_) return false;
  return startWorkerThread([this, &job, progress] { runImageWorker(job, progress ? progress : shared_.progress); });
}

bool ScanController::startWorkerThread(std::function<void()> work) {
  // Earlier threads are joined first when none is live. The slot is then taken and counted under
  // the lock before the thread exists, so no wait can see the slot free while the thread is
  // starting.
  joinEndedWorkers();
  {
    std::lock_guard<std::mutex> hold(workerLock_);
    if (workerRunning_) return false;
    workerRunning_ = true;
    ++liveThreads_;
    stopRequested_ = false;
    stoppedByUser_ = false;
  }
  try {
    // The worker gets its own alternate signal stack, so a crash on it (a stack overflow
    // included) is reported like one on the window's thread.
    std::thread thread([work = std::move(work)] {
      platform::prepareThreadForCrashes();
      work();
    });
    std::lock_guard<std::mutex> hold(workerLock_);
    workers_.push_back(std::move(thread));
    return true;
  } catch (const std::system_error&) {
    // If the thread cannot start, the slot and the live count are given back and waiters are
    // woken, as a returning worker would do.
    std::lock_guard<std::mutex> hold(workerLock_);
    workerRunning_ = false;
    --liveThreads_;
    workerChanged_.notify_all();
    return false;
  }
}

AnalysisContext ScanController::contextFor(OperationReport& report) {
  AnalysisContext context(*shared_.folders, *shared_.tree, *shared_.treeLock);
  context.cancel = &stopRequested_;
  context.status = shared_.status;
  context.progress = shared_.progress;
  context.currentItem = shared_.currentItem;
  context.chanceAnalyser = probabilityAnalyser_.get();
  context.chanceLock = &analyserLock_;
  context.report = &report;
  context.mainWindow = shared_.mainWindow;
  return context;
}

void ScanController::runWorker(bool deep) {
  auto send = [this](const MainWindowMessage& message) {
    if (shared_.mainWindow) shared_.mainWindow->send(message);
  };
  setStatusText(resourceText(deep ? TextId::DeepAnalysing : TextId::AnalysingDrive));
  if (!deep && shared_.folders) shared_.folders->clear();
  OperationReport report;
  ResultCode result = kNoAnalyser;
  const bool haveModel = shared_.folders && shared_.tree && shared_.treeLock;
  if (analyser_ && haveModel && (!deep || analyser_->canDeepAnalyse())) {
    send(MsgBusy{true});
    AnalysisContext context = contextFor(report);
    result = deep ? analyser_->deepAnalyse(false, context) : analyser_->analyse(context);
    send(MsgBusy{false});
    // An analysis that ended on an error says so and why, not only the command line's status;
    // one that finished on a source shorter than its volume says what that costs.
    if (!stopRequested_.load()) {
      // Only an analysis that was not stopped gets a report line: a short source with a failure is
      // an error, and a short source alone is a warning.
      const bool shortSource = result == rc::PositionNotReached || sourceEndsBeforeVolume(*analyser_);
      if (failed(result) && shortSource)
        report.addResourceLine(ReportLineKind::Error, TextId::SourceShorterThanVolume, {});
      else if (failed(result))
        report.addResourceLine(ReportLineKind::Error, TextId::AnalysisEndedEarly, {resultCodeText(result)});
      else if (shortSource)
        report.addResourceLine(ReportLineKind::Warning, TextId::SourceShorterThanVolumeFinished, {});
    }
  }
  lastResult_ = result;
  // The slot is freed before MsgAnalysisDone is sent. This lets the window start the deep analysis
  // on a new thread while this one has yet to return, which is how workers_ can hold two threads.
  releaseWorkerSlot(report.lines());
  if (!deep) {
    setStatusText("");
    report.show();
    send(MsgAnalysisDone{false});
  } else {
    send(MsgAnalysisDone{true});
    setStatusText("");
    report.show();
  }
  endWorkerThread();
}

void ScanController::runImageWorker(ImageJob& job, ProgressSink* progress) {
  setStatusText(resourceText(TextId::WritingImage));
  job.run(stopRequested_, progress);
  lastResult_ = job.outcome().error;
  releaseWorkerSlot({});
  setStatusText("");
  endWorkerThread();
}

void ScanController::releaseWorkerSlot(std::vector<std::string> reportLines) {
  {
    std::lock_guard<std::mutex> hold(workerLock_);
    // stoppedByUser_ is copied from the stop request before the request is cleared, so
    // onAnalysisDone can tell a stopped analysis from a finished one.
    stoppedByUser_ = stopRequested_.load();
    stopRequested_ = false;
    workerRunning_ = false;
    lastReportLines_ = std::move(reportLines);
  }
  workerChanged_.notify_all();
}

void ScanController::endWorkerThread() {
  std::lock_guard<std::mutex> hold(workerLock_);
  --liveThreads_;
  workerChanged_.notify_all();
}

void ScanController::waitUntil(const std::function<bool()>& done) {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(workerLock_);
      if (done()) return;
      // With a waiter, the lock is released before input is handled, so the worker can take
      // workerLock_ to end. Without one, the condition variable waits in slices of kInputWait.
      if (!shared_.waiter) {
        workerChanged_.wait_for(hold, kInputWait, done);
        if (done()) return;
        continue;
      }
    }
    shared_.waiter->waitForInput(kInputWait);
  }
}

void ScanController::stopWorker() {
  {
    std::lock_guard<std::mutex> hold(workerLock_);
    if (!workerRunning_) return;
    stopRequested_ = true;
  }
  // Until the worker has returned: its last messages are handled before the stop completes.
  waitUntil([this] { return liveThreads_ == 0; });
}

void ScanController::requestStop() {
  std::lock_guard<std::mutex> hold(workerLock_);
  if (workerRunning_) stopRequested_ = true;
}

void ScanController::waitForWorker() {
  waitUntil([this] { return !workerRunning_ && liveThreads_ == 0; });
}

void ScanController::stop() {
  if (workerRunning()) {
    stopWorker();
    return;
  }
  // A recovery is stopped through its flag only and then polled every kInputWait until its running
  // flag clears; a second stop while one is pending does nothing.
  if (recoveryRunning_ && !recoveryStop_) {
    recoveryStop_ = true;
    while (recoveryRunning_) {
      if (shared_.waiter)
        shared_.waiter->waitForInput(kInputWait);
      else
        std::this_thread::sleep_for(kInputWait);
    }
  }
}

PromptAnswer ScanController::askSaveSession() {
  const bool ask = shared_.settings ? shared_.settings->bShowAskSaveRecoverySession() : true;
  // Nobody is asked, and No is returned, when there is no save command, the question is turned
  // off, nothing is unsaved, or at most two folders exist.
  if (!saveSession_ || !ask || !resultsUnsaved_ || !shared_.folders ||
      shared_.folders->count() <= 2 || !analyser_ || !analyser_->source())
    return PromptAnswer::No;
  const std::string name = volume_ ? volume_->DisplayName() : std::string();
  const PromptAnswer answer = prompter().messageBox(formatText(resourceText(TextId::SaveSessionQuestion), {name}),
                                                    resourceText(TextId::ProgramName), MessageIcon::Question,
                                                    MessageButtons::YesNoCancel);
  if (answer == PromptAnswer::Yes) {
    saveSession_();
    // If saving did not clear the unsaved mark, Cancel is returned so the caller keeps the
    // results.
    return resultsUnsaved_ ? PromptAnswer::Cancel : PromptAnswer::Yes;
  }
  if (answer == PromptAnswer::No) resultsUnsaved_ = false;
  return answer;
}

std::int32_t ScanController::computeProbability(std::uint32_t folderId, std::uint32_t fileId) {
  const bool show = shared_.settings ? shared_.settings->bShowRecoveryProbability() : true;
  // The estimator stays locked for the whole request, so it cannot be replaced meanwhile.
  std::lock_guard<std::mutex> hold(analyserLock_);
  std::mutex held;  // the request's own lock on the estimator: analyserLock_ is already held
  const ChanceRequest request{shared_.folders, shared_.treeLock, probabilityAnalyser_.get(), &held, show};
  return requestChance(request, folderId, fileId);
}

void ScanController::setStatusText(const std::string& text) {
  {
    std::lock_guard<std::mutex> hold(workerLock_);
    statusText_ = text;
  }
  // The text is kept under workerLock_ for statusText() and passed to the status sink outside the
  // lock.
  if (shared_.status) shared_.status->setStatusText(text);
}

std::string ScanController::statusText() const {
  std::lock_guard<std::mutex> hold(workerLock_);
  return statusText_;
}

bool ScanController::canAnalyse(bool volumeSelected) const {
  return !workerRunning() && volumeSelected && !recoveryRunning_;
}

bool ScanController::canStop() const {
  return workerRunning() || (recoveryRunning_ && !recoveryStop_);
}

// While a recovery is only stopping (recoveryStop_ set), deep analysis, saving and filtering
// become available again, but analysing and selecting a drive wait until the recovery has ended.
bool ScanController::canDeepAnalyse() const {
  return analyser_ && analyser_->canDeepAnalyse() && !workerRunning() &&
         !(recoveryRunning_ && !recoveryStop_);
}

bool ScanController::canSaveSession() const {
  return analyser_ && !workerRunning() && !(recoveryRunning_ && !recoveryStop_);
}

bool ScanController::canFilter(bool volumeSelected) const {
  return !workerRunning() && volumeSelected && !(recoveryRunning_ && !recoveryStop_);
}

bool ScanController::canSelectDrive() const { return !workerRunning() && !recoveryRunning_; }

}  // namespace bravik
