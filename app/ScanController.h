#pragma once
// The part of the main window that runs the long work of an analysis: it owns the analysers of
// the examined volume (a second one answers recovery estimates), the one worker slot shared by
// the analysis, the deep analysis and the partition search, the stop request, the recoveries,
// the busy count and the status text. Every thread it starts stays its own until joined: none
// outlives the controller. Workers tell the window what happens through the MainWindowSink; every wait
// of the user-interface thread for a worker keeps handling the window's input (UiWaiter).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/RecoveryLauncher.h"
#include "base/MainWindowSink.h"
#include "base/ProgressSink.h"
#include "base/Prompter.h"
#include "base/TreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/FsAnalyzer.h"
#include "fs/TreeLock.h"
#include "io/SourceInfo.h"

namespace bravik {

class ImageJob;
class SettingsStore;

// A plain analysis that finds this many folders or fewer goes on with the deep analysis.
inline constexpr std::size_t kAutoDeepFolderLimit = 16;

// Waits for input of the user interface for at most `limit` and handles what arrived. A window
// system pumps its messages here; without one the controller waits for its worker.
class UiWaiter {
 public:
  virtual ~UiWaiter() = default;
  virtual void waitForInput(std::chrono::milliseconds limit) = 0;
};

// The shared objects the controller hands to the analysers.
struct ScanSharedObjects {
  SettingsStore* settings = nullptr;
  MainWindowSink* mainWindow = nullptr;
  // The model an analysis fills; without all three no analysis runs.
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
  TreeWindow* tree = nullptr;
  const std::atomic<TreeItem>* currentItem = nullptr;
  ProgressSink* status = nullptr;    // status-bar text
  ProgressSink* progress = nullptr;  // progress bar
  UiWaiter* waiter = nullptr;        // null: no window input to handle while waiting
};

class ScanController {
 public:
  explicit ScanController(const ScanSharedObjects& shared);
  ~ScanController();
  ScanController(const ScanController&) = delete;
  ScanController& operator=(const ScanController&) = delete;

  // The mount-point check run before a lettered volume is analysed (false: do not analyse).
  void setMountPointCheck(std::function<bool(char letter)> check) { mountPointCheck_ = std::move(check); }
  // The save-session command (the answer Yes of askSaveSession runs it); it clears the unsaved
  // mark when the session was saved. Without one the results cannot be saved, so nobody is asked.
  void setSaveSession(std::function<void()> save) { saveSession_ = std::move(save); }

  // The analyse command: false when it was ignored, declined or could not start.
  bool startAnalysis(SourceInfo& volume);
  // The deep-analysis command.
  bool startDeepAnalysis();
  // What the window does on MsgAnalysisDone: after a plain analysis that found few folders the
  // deep analysis starts by itself. True when it started.
  bool onAnalysisDone(bool deep);
  // Asks the worker to stop and returns once it has ended (its last messages handled).
  void stopWorker();
  // Asks the worker to stop without waiting (for a waiter that sees an interrupt).
  void requestStop();
  // The stop command: the worker, else a running recovery.
  void stop();
  // Waits, handling input, until no worker runs.
  void waitForWorker();
  // The recover command: runs `job` on a thread of its own, its running flag being
  // recoveryRunning(). False (nothing runs) while a recovery runs or when no thread can start.
  bool startRecovery(std::unique_ptr<RecoveryJob> job);
  // The create-image command's worker: runs `job` in the worker slot, the stop request being its
  // cancel flag, with the progress bar (or `progress` when given) and the status text
  // TextId::WritingImage, cleared at the end. False when the slot is taken or no thread can
  // start. The job and `progress` stay alive until the worker has gone (waitForWorker()).
  bool startImageWriting(ImageJob& job, ProgressSink* progress = nullptr);
  // Before the window goes: stops the worker and any recovery, waits for them handling input,
  // and joins every thread the controller started.
  void shutdown();

  bool createAnalysers(SourceInfo& volume);
  void releaseAnalysers();
  // Before results are left behind (a new analysis, another drive, closing): offers to save
  // them when a save-session command is installed. Cancel keeps the results and what asked.
  PromptAnswer askSaveSession();
  std::int32_t computeProbability(std::uint32_t folderId, std::uint32_t fileId);
  void setStatusText(const std::string& text);
  std::string statusText() const;
  // Nested busy periods (message 2059): true when the display must switch.
  bool beginBusy() { return ++busyCount_ == 1; }
  bool endBusy() { return busyCount_ > 0 && --busyCount_ == 0; }
  int busyCount() const { return busyCount_; }

  // Command availability.
  bool canAnalyse(bool volumeSelected) const;
  bool canStop() const;
  bool canDeepAnalyse() const;
  bool canSaveSession() const;
  bool canSelectDrive() const;
  bool canFilter(bool volumeSelected) const;
  bool canLoadSession() const { return canSelectDrive(); }
  bool canWriteImage() const { return !workerRunning(); }
  bool canOpenDrive() const { return !workerRunning(); }
  static bool canSearch(bool treeHasItems) { return treeHasItems; }
  static bool canFindNext(bool hasSearchText) { return hasSearchText; }

  bool workerRunning() const;
  // The lines of the last worker's report (the report itself is emptied when it is shown).
  std::vector<std::string> lastReportLines() const;
  FsAnalyzer* analyser() const { return analyser_.get(); }
  // The analysed volume (null before the first analysis), the shared objects, and a context over
  // them for work done outside the worker slot while no worker runs (a session's restore).
  SourceInfo* volume() const { return volume_.get(); }
  const ScanSharedObjects& shared() const { return shared_; }
  AnalysisContext analysisContext(OperationReport& report) { return contextFor(report); }
  ResultCode lastResult() const { return lastResult_.load(); }
  bool stopWasRequested() const { return stoppedByUser_.load(); }
  bool resultsUnsaved() const { return resultsUnsaved_; }
  void setResultsUnsaved(bool value) { resultsUnsaved_ = value; }
  std::atomic<bool>& recoveryRunning() { return recoveryRunning_; }
  std::atomic<bool>& recoveryStop() { return recoveryStop_; }

 private:
  bool startWorker(bool deep);
  // Takes the worker slot and runs `work` on a thread of the slot; `work` frees the slot
  // (endWorker) and then returns.
  bool startWorkerThread(std::function<void()> work);
  void runWorker(bool deep);
  void runImageWorker(ImageJob& job, ProgressSink* progress);
  // Frees the worker slot as a worker's work ends, keeping its report lines.
  void releaseWorkerSlot(std::vector<std::string> reportLines);
  // The last step of every worker thread.
  void endWorkerThread();
  // Waits, handling input, until `done` (called with workerLock_ held) is true.
  void waitUntil(const std::function<bool()>& done);
  // Joins the worker threads whose work has returned (all of them, once none is left running).
  void joinEndedWorkers();
  // The context of one analysis; the model, tree and lock must be set (runWorker checks).
  AnalysisContext contextFor(OperationReport& report);

  ScanSharedObjects shared_;
  std::function<bool(char)> mountPointCheck_;
  std::function<void()> saveSession_;
  Ref<SourceInfo> volume_;
  std::unique_ptr<FsAnalyzer> analyser_;
  std::unique_ptr<FsAnalyzer> probabilityAnalyser_;
  std::mutex analyserLock_;

  mutable std::mutex workerLock_;  // guards workerRunning_ against stopRequested_
  std::condition_variable workerChanged_;
  bool workerRunning_ = false;   // the worker slot is taken
  int liveThreads_ = 0;          // worker threads not yet returned
  // Worker threads not yet joined. A worker may be started while the last one is still sending
  // its "analysis done" (the deep analysis that follows a plain one), so there can be two.
  std::vector<std::thread> workers_;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> stoppedByUser_{false};
  std::atomic<ResultCode> lastResult_{0};
  std::vector<std::string> lastReportLines_;  // guarded by workerLock_

  std::atomic<bool> recoveryRunning_{false};
  std::atomic<bool> recoveryStop_{false};
  RecoveryLauncher recoveries_;
  bool resultsUnsaved_ = false;
  int busyCount_ = 0;
  std::string statusText_;
};

}  // namespace bravik
