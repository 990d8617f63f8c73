/*
 * Runs the scan controller against a stub analyser registered for NTFS over a small built volume,
 * and checks its commands, estimates, save-session prompt and busy nesting. The fixture points the
 * shared scan objects at its own window, folder map, lock, tree and current item. Its window
 * records each message and hands "analysis done" back to the controller, so a deep pass can follow
 * a shallow one as it would in the program. ThreadEndMark tells whether a worker or recovery
 * thread has really ended, not only its work. A second fixture starts recoveries through the
 * controller on the recovery tests' tree.
 */
#include "app/ScanController.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessPrompter.h"
#include "base/HeadlessTreeWindow.h"
#include "services/OperationReport.h"
#include "base/ProgressTimes.h"
#include "services/ResourceLibrary.h"
#include "fs/AnalyzerFactory.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "io/ImageInfo.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/Fixtures.h"
#include "tests/recovery/RecoveryTree.h"
#include "tests/support/StubAnalyzer.h"

namespace bravik {
namespace {

// Marks the end of the thread that first uses it, a while after that thread's work has returned:
// whoever finds `ended` set has waited for the thread itself, not only for its work.
struct ThreadEndMark {
  // Set only on threads that run the test's work; on any other thread the mark does nothing.
  std::atomic<bool>* ended = nullptr;
  ~ThreadEndMark() {
    // The 200 ms wait puts a clear gap between the work returning and the thread ending. `ended`
    // is seen as set only by whoever waited for the thread itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (ended) ended->store(true);
  }
};
thread_local ThreadEndMark threadEnd;

// A main window that records messages and, like the real one, answers "analysis done".
class Window : public HeadlessMainWindowSink {
 public:
  void send(const MainWindowMessage& message) override {
    HeadlessMainWindowSink::send(message);
    const auto* done = std::get_if<MsgAnalysisDone>(&message);
    // Like the real window, this lets the controller chain a deep analysis after a shallow one.
    if (done && controller) controller->onAnalysisDone(done->deep);
  }
  ScanController* controller = nullptr;
};

class ScanControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    setPrompter(&quietPrompter_);
    test::DiskImageBuilder image(8);
    image.ntfsBoot(0, 8);
    path_ = (dir_ / "volume.img").string();
    image.writeTo(path_);
    volume_ = makeRef<ImageInfo>(path_, "volume");
    // Each new stub copies `analysis_` as it is at that moment, so a test sets the analysis before
    // starting a scan.
    registerAnalyser(FsNtfs, [this] {
      auto stub = std::make_unique<test::StubAnalyzer>(FsNtfs);
      stub->analysis = analysis_;
      return stub;
    });
    shared_.mainWindow = &window_;
    shared_.folders = &folders_;
    shared_.treeLock = &lock_;
    shared_.tree = &tree_;
    shared_.currentItem = &current_;
    controller_ = std::make_unique<ScanController>(shared_);
    // The window needs the controller to forward "analysis done"; it is set after the controller
    // exists.
    window_.controller = controller_.get();
  }
  void TearDown() override {
    // The controller goes first, because the stub factory registered in SetUp captures this
    // fixture.
    controller_.reset();
    // The real NTFS analyser again, for the tests that run after these.
    registerAnalyser(FsNtfs, [] { return std::make_unique<NtfsAnalyzer>(); });
    setPrompter(nullptr);
  }
  // An analysis that finds `folders` folders.
  void findFolders(int folders) {
    analysis_ = [folders](AnalysisContext& context, bool deep) {
      // Folders are added only in the shallow pass, with ids from 100. Their count decides whether
      // the deep pass follows.
      if (!deep)
        for (int i = 0; i < folders; ++i) context.folders.insert(100 + i, makeRef<FolderItem>(100 + i));
      return rc::Ok;
    };
  }
  // Each message as its number followed by its one flag: 20591 is "busy begins".
  std::vector<std::uint32_t> messageNumbers() const {
    std::vector<std::uint32_t> numbers;
    for (const auto& m : window_.messages()) {
      const auto* busy = std::get_if<MsgBusy>(&m.message);
      const auto* done = std::get_if<MsgAnalysisDone>(&m.message);
      const bool flag = (busy && busy->begin) || (done && done->deep);
      // Message 2059 becomes 20591 with its flag set and 20590 without.
      numbers.push_back(messageNumber(m.message) * 10 + (flag ? 1 : 0));
    }
    return numbers;
  }

  test::TempDir dir_;
  std::string path_;
  Ref<ImageInfo> volume_;
  std::function<ResultCode(AnalysisContext&, bool)> analysis_;
  HeadlessPrompter quietPrompter_{nullptr};
  Window window_;
  FolderMap folders_;
  TreeLock lock_{false};
  HeadlessTreeWindow tree_;
  std::atomic<TreeItem> current_{0};
  ScanSharedObjects shared_;
  std::unique_ptr<ScanController> controller_;
};

// With 16 folders a second busy period follows and ends in a deep "done". With 17, the scan ends
// after the shallow pass.
TEST_F(ScanControllerTest, FewFoldersLeadOnToTheDeepAnalysisAndManyDoNot) {
  struct Case {
    int folders;
    std::vector<std::uint32_t> messages;
  } cases[] = {
      {16, {20591, 20590, 20540, 20591, 20590, 20541}},
      {17, {20591, 20590, 20540}},
  };
  for (const auto& c : cases) {
    findFolders(c.folders);
    window_.clear();
    ASSERT_TRUE(controller_->startAnalysis(*volume_));
    // The expected lists are checked right after the wait, so every message, the chained deep
    // pass's included, must have been sent by then.
    controller_->waitForWorker();
    EXPECT_EQ(messageNumbers(), c.messages) << c.folders << " folders";
    EXPECT_EQ(controller_->lastResult(), rc::Ok);
    EXPECT_FALSE(controller_->workerRunning());
  }
}

TEST_F(ScanControllerTest, StopEndsTheWorkerAfterItsLastMessages) {
  std::atomic<bool> started{false};
  analysis_ = [&started](AnalysisContext& context, bool) {
    started = true;
    while (!context.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    context.report->add(ReportLineKind::Warning, "stopped");
    return rc::Ok;
  };
  // With no worker running, stop returns and sends nothing.
  controller_->stop();  // nothing runs: nothing happens
  ASSERT_TRUE(controller_->startAnalysis(*volume_));
  while (!started) std::this_thread::yield();
  EXPECT_TRUE(controller_->canStop());
  EXPECT_FALSE(controller_->canAnalyse(true));
  // Stop returns only after the worker has ended. Its messages, report line and running flag are
  // all settled when checked next.
  controller_->stop();
  EXPECT_FALSE(controller_->workerRunning());
  // The end message arrived before stop returned, and no deep analysis followed a stop.
  EXPECT_EQ(messageNumbers(), (std::vector<std::uint32_t>{20591, 20590, 20540}));
  EXPECT_TRUE(controller_->stopWasRequested());
  ASSERT_EQ(controller_->lastReportLines().size(), 1u);
  EXPECT_NE(controller_->lastReportLines()[0].find("stopped"), std::string::npos);
  EXPECT_TRUE(controller_->canAnalyse(true));
}

TEST_F(ScanControllerTest, TheWorkerThreadEndsBeforeTheControllerGoes) {
  std::atomic<bool> threadEnded{false};
  analysis_ = [&threadEnded](AnalysisContext& context, bool) {
    // Sets the mark on the worker thread. The analysis loops until cancelled, so destroying the
    // controller must cancel and then join the thread for `threadEnded` to be true.
    threadEnd.ended = &threadEnded;
    while (!context.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rc::Ok;
  };
  ASSERT_TRUE(controller_->startAnalysis(*volume_));
  controller_.reset();
  EXPECT_TRUE(threadEnded.load());
}

TEST_F(ScanControllerTest, EstimatesNeedTheSecondAnalyserAndAFolderInTheMap) {
  findFolders(20);
  // With no analysis run yet there are no analysers, so no estimate is made.
  EXPECT_EQ(controller_->computeProbability(5, 1), ChanceNone) << "no analysers yet";
  ASSERT_TRUE(controller_->startAnalysis(*volume_));
  controller_->waitForWorker();
  auto folder = makeRef<FolderItem>(5);
  // File 1 carries a location and file 2 an empty one: Poor and Fair. A file not in the folder is
  // Unknown, and a folder not in the map None. The estimate is also stored on the file.
  folder->addFile(1, DataLocation(AnalyserLocation0, 0), "a", 1, 0, 0, true);
  folder->addFile(2, DataLocation(), "b", 1, 0, 0, true);
  folders_.insert(5, folder);
  EXPECT_EQ(controller_->computeProbability(5, 1), ChancePoor);
  EXPECT_EQ(folder->findFile(1)->chance, ChancePoor);
  EXPECT_EQ(controller_->computeProbability(5, 2), ChanceFair);
  EXPECT_EQ(controller_->computeProbability(5, 3), ChanceUnknown);
  EXPECT_EQ(controller_->computeProbability(6, 1), ChanceNone);
  controller_->releaseAnalysers();
  // Once the analysers are released, estimates fall back to None.
  EXPECT_EQ(controller_->computeProbability(5, 1), ChanceNone);
}

TEST_F(ScanControllerTest, SaveSessionIsAskedOnlyForUnsavedResultsWithMoreThanTwoFolders) {
  findFolders(20);
  ASSERT_TRUE(controller_->startAnalysis(*volume_));
  controller_->waitForWorker();
  EXPECT_TRUE(controller_->resultsUnsaved());
  HeadlessPrompter yes(nullptr, true);
  setPrompter(&yes);
  // No save function is set, so nothing is asked, No is returned, and the results stay unsaved.
  EXPECT_EQ(controller_->askSaveSession(), PromptAnswer::No) << "nothing to save with: not asked";
  EXPECT_TRUE(controller_->resultsUnsaved());
  bool saved = false;
  controller_->setSaveSession([&] { saved = true; });
  // The headless prompter answers No: the results count as seen.
  setPrompter(&quietPrompter_);
  // No marks the results as seen without calling the save.
  EXPECT_EQ(controller_->askSaveSession(), PromptAnswer::No);
  EXPECT_FALSE(controller_->resultsUnsaved());
  EXPECT_FALSE(saved);
  controller_->setResultsUnsaved(true);
  setPrompter(&yes);
  // Yes calls the save, but this save leaves the flag set, so the answer is Cancel.
  EXPECT_EQ(controller_->askSaveSession(), PromptAnswer::Cancel) << "the save left the results unsaved";
  EXPECT_TRUE(saved);
  controller_->setSaveSession([&] { controller_->setResultsUnsaved(false); });
  EXPECT_EQ(controller_->askSaveSession(), PromptAnswer::Yes);
  folders_.clear();
  controller_->setResultsUnsaved(true);
  // With the map emptied, the result is No without asking.
  EXPECT_EQ(controller_->askSaveSession(), PromptAnswer::No) << "two folders or fewer";
}

TEST_F(ScanControllerTest, CommandsFollowTheWorkerAndTheRecovery) {
  struct Case {
    bool recovery;
    bool recoveryStop;
    bool analyse, stop, filter, selectDrive;
  } cases[] = {
      {false, false, true, false, true, true},
      {true, false, false, true, false, false},
      {true, true, false, false, true, false},
  };
  for (const auto& c : cases) {
    // The controller hands out its recovery flags by reference, so they can be set directly.
    controller_->recoveryRunning() = c.recovery;
    controller_->recoveryStop() = c.recoveryStop;
    // With no recovery, everything but stop is offered. While one runs, only stop is offered. Once
    // its stop is requested, stop is no longer offered and filtering is.
    EXPECT_EQ(controller_->canAnalyse(true), c.analyse);
    EXPECT_EQ(controller_->canStop(), c.stop);
    EXPECT_EQ(controller_->canFilter(true), c.filter);
    EXPECT_EQ(controller_->canSelectDrive(), c.selectDrive);
    EXPECT_FALSE(controller_->canDeepAnalyse()) << "no analyser yet";
    EXPECT_FALSE(controller_->canSaveSession());
  }
  controller_->recoveryRunning() = false;
  EXPECT_FALSE(controller_->canAnalyse(false));
}

TEST_F(ScanControllerTest, BusyPeriodsNest) {
  // Only the outermost begin and the outermost end return true. A further end returns false and
  // the count stays at 0.
  EXPECT_TRUE(controller_->beginBusy());
  EXPECT_FALSE(controller_->beginBusy());
  EXPECT_FALSE(controller_->endBusy());
  EXPECT_TRUE(controller_->endBusy());
  EXPECT_FALSE(controller_->endBusy());
  EXPECT_EQ(controller_->busyCount(), 0);
}

TEST(ProgressTimes, ElapsedRemainingAndAmountTexts) {
  EXPECT_EQ(elapsedText(59 * 60 + 59), "59:59");
  EXPECT_EQ(elapsedText(3600), "01:00:00");
  // 24 × 3600 seconds shows as "00:00", not as 24 hours.
  EXPECT_EQ(elapsedText(24 * 3600), "00:00");
  EXPECT_EQ(remainingText(10, 0, 100), "??:??");
  EXPECT_EQ(remainingText(10, 50, 100), "00:10");
  EXPECT_EQ(remainingText(100, 200, 100), "??:??");
  // Below 1024 the amount is shown in Mb; 2048 shows as 2 Gb.
  EXPECT_EQ(amountText(1023), "1023 Mb");
  EXPECT_EQ(amountText(2048), "2 Gb");
}

}  // namespace
}  // namespace bravik

namespace bravik::test {
namespace {

// Recoveries started through the controller, on the hand-built tree of the recovery tests.
class ScanControllerRecoveryTest : public RecoveryTree {
 protected:
  void SetUp() override {
    RecoveryTree::SetUp();
    root = folder(5, ".", false);
    file(*root, "gone.txt", 2, true);
    // Recoveries use none of the scan's shared objects, so an empty set is enough.
    controller = std::make_unique<ScanController>(ScanSharedObjects{});
  }
  // A job of the whole tree, written by `writer`, whose shared flags are the controller's.
  std::unique_ptr<RecoveryJob> controllerJob(WritingAnalyzer& writer) {
    RecoveryShared s = shared();
    // The job shares the controller's stop and running flags, so the controller can watch and stop
    // it.
    s.stop = &controller->recoveryStop();
    s.running = &controller->recoveryRunning();
    auto j = std::make_unique<RecoveryJob>(s, options(), [&writer](OperationReport&) {
      // Each job wraps the same `writer`, which must outlive the job.
      return std::unique_ptr<FsAnalyzer>(std::make_unique<ForwardingAnalyzer>(writer));
    });
    j->selectTreeItems({itemOf(root)});
    return j;
  }
  // Slows the writing of each file until the job is asked to stop.
  class SlowAnalyzer : public WritingAnalyzer {
   public:
    bool recoverFile(const DataLocation& location, std::uint64_t size, const std::string& path,
                     bool streams, RecoveryControl* job, OperationReport* report) override {
      threadEnd.ended = &threadEnded;
      started = true;
      // Waits up to 5 seconds for a stop, so the test ends even if the stop never comes.
      for (int i = 0; i < 5000 && !stop->load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return WritingAnalyzer::recoverFile(location, size, path, streams, job, report);
    }
    std::atomic<bool>* stop = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> threadEnded{false};
  };

  Ref<FolderItem> root;
  std::unique_ptr<ScanController> controller;
};

TEST_F(ScanControllerRecoveryTest, ARecoveryRunsOnItsThreadAndClearsTheRunningFlag) {
  ASSERT_TRUE(controller->startRecovery(controllerJob(analyser)));
  // Waits up to 5 seconds for the recovery thread to clear its flag.
  for (int i = 0; i < 500 && controller->recoveryRunning().load(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(controller->recoveryRunning().load());
  EXPECT_TRUE(std::filesystem::exists(out() / "gone.txt"));
  // The next one starts once the last has ended.
  ASSERT_TRUE(controller->startRecovery(controllerJob(analyser)));
  // Shutdown must wait for the second recovery, leaving the flag clear.
  controller->shutdown();
  EXPECT_FALSE(controller->recoveryRunning().load());
}

TEST_F(ScanControllerRecoveryTest, ARunningRecoveryIsStoppedAndItsThreadJoinedBeforeTheControllerGoes) {
  SlowAnalyzer slow;
  slow.stop = &controller->recoveryStop();
  ASSERT_TRUE(controller->startRecovery(controllerJob(slow)));
  while (!slow.started) std::this_thread::yield();
  // A second start is refused while the slow recovery still runs.
  EXPECT_FALSE(controller->startRecovery(controllerJob(analyser))) << "one recovery at a time";
  // Destroying the controller must stop the slow recovery and join its thread. Only then has the
  // thread-end mark set `threadEnded`.
  controller.reset();
  EXPECT_TRUE(slow.threadEnded.load());
}

}  // namespace
}  // namespace bravik::test
