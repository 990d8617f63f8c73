// A recovery and the file list at the same time, with the real job, chance request and tree lock,
// and a main window that blocks its senders as Qt's blocking queued call does: a sent message is
// handed to the window's own thread, and the sender waits until that thread has handled it. The
// window's thread is busy filling a chance cell of the file list when the recovery sends its
// status. A thread that holds the tree lock while it waits for the window deadlocks with it; the
// sender waits a bounded time, so a deadlock fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "fs/ChanceRequest.h"
#include "tests/recovery/RecoveryTree.h"

namespace bravik::test {
namespace {

// Far longer than a window thread that is not deadlocked needs, even under a sanitizer.
constexpr auto kDeadlockWait = std::chrono::seconds(5);

class UiThreadWindow : public MainWindowSink {
 public:
  UiThreadWindow() : thread_([this] { loop(); }) {}
  ~UiThreadWindow() override {
    {
      std::lock_guard<std::mutex> hold(lock_);
      quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  // Runs `work` on the window's thread after what is queued already.
  void queue(std::function<void()> work) { enqueue(std::move(work)); }

  void send(const MainWindowMessage& message) override {
    if (beforeSend) beforeSend(message);
    const std::uint32_t number = messageNumber(message);
    std::future<void> handled = enqueue([this, number] { record(number); });
    if (handled.wait_for(kDeadlockWait) == std::future_status::timeout) ++deadlocks;
  }
  void post(const MainWindowMessage& message) override {
    const std::uint32_t number = messageNumber(message);
    enqueue([this, number] { record(number); });
  }
  // The messages in the order the window's thread handled them; call after the senders ended.
  std::vector<std::uint32_t> handled() {
    std::promise<std::vector<std::uint32_t>> result;
    std::future<std::vector<std::uint32_t>> future = result.get_future();
    enqueue([&] { result.set_value(handled_); });
    return future.get();
  }

  // Called on the sender's thread before a message is sent; set before the sender starts.
  std::function<void(const MainWindowMessage& message)> beforeSend;
  std::atomic<int> deadlocks{0};

 private:
  std::future<void> enqueue(std::function<void()> work) {
    auto task = std::make_shared<std::packaged_task<void()>>(std::move(work));
    std::future<void> done = task->get_future();
    {
      std::lock_guard<std::mutex> hold(lock_);
      tasks_.push_back([task] { (*task)(); });
    }
    wake_.notify_all();
    return done;
  }
  void record(std::uint32_t message) { handled_.push_back(message); }
  // Handles the queue in order until asked to quit with nothing left.
  void loop() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
      wake_.wait(hold, [this] { return quit_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      hold.unlock();
      task();
      hold.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  bool quit_ = false;
  std::vector<std::uint32_t> handled_;  // the window's thread only
  std::thread thread_;
};

struct DeadlockCase {
  const char* name;
  bool treeForm;       // the tree form, else the list form
  bool analysisWaits;  // an analysis waits to add a file when the status is sent
};

class RecoveryDeadlockTest : public RecoveryTree,
                             public ::testing::WithParamInterface<DeadlockCase> {
 protected:
  void SetUp() override {
    RecoveryTree::SetUp();
    top = folder(20, ".", true);
    file(*top, "a.txt", 1, true);
    file(*top, "b.txt", 2, true);
    growing = folder(21, "growing", false);  // outside the recovered tree
  }

  // At the first status of a file: maybe an analysis that wants to add a file, then the list's
  // chance cell of b.txt, queued on the window's thread ahead of the status message.
  void interleaveAtFirstStatus(std::thread& analysis, std::atomic<bool>& added) {
    ui.beforeSend = [&](const MainWindowMessage& message) {
      if (!std::holds_alternative<MsgRecoveryStatus>(message) || interleaved) return;
      interleaved = true;
      if (GetParam().analysisWaits) {
        analysis = std::thread([&] {
          ExclusiveTreeLock hold(treeLock);
          growing->addFile(1, DataLocation(AnalyserLocation0, 9), "new.txt", 1, 0, 0, true);
          added = true;
        });
        // Until the analysis is inside or queued behind the lock.
        for (int i = 0; i < 5000 && !added && treeLock.counts().waitingWriters == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ui.queue([this] {
        const ChanceRequest request{&folders, &treeLock, &chanceAnalyser, &chanceLock, true};
        chance = requestChance(request, 20, 1);
      });
    };
  }

  UiThreadWindow ui;
  StubAnalyzer chanceAnalyser{FsNtfs};
  std::mutex chanceLock;
  std::atomic<std::int32_t> chance{ChanceUnknown};
  Ref<FolderItem> top, growing;
  bool interleaved = false;  // the sender's thread only
};

TEST_P(RecoveryDeadlockTest, StatusMessagesAndChanceCellsDoNotWaitForEachOther) {
  std::thread analysis;
  std::atomic<bool> added{false};
  interleaveAtFirstStatus(analysis, added);
  RecoveryShared s = shared();
  s.mainWindow = &ui;
  auto j = std::make_unique<RecoveryJob>(s, options(), [this](OperationReport&) {
    return std::unique_ptr<FsAnalyzer>(std::make_unique<ForwardingAnalyzer>(analyser));
  });
  if (GetParam().treeForm) {
    j->selectTreeItems({itemOf(top)});
  } else {
    j->selectListEntries(itemOf(top), {{0, 0, "a.txt"}, {0, 1, "b.txt"}});
  }
  int failures = -1;
  std::thread recovery([&] { failures = j->run(); });
  recovery.join();
  if (analysis.joinable()) analysis.join();

  EXPECT_EQ(ui.deadlocks.load(), 0) << "a sender waited for a window thread stuck in the tree lock";
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(outputTree(), (std::set<std::string>{"a.txt", "b.txt"}));
  const std::vector<std::uint32_t> messages = ui.handled();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), MsgBusy::kNumber);
  EXPECT_EQ(chance.load(), ChancePoor);
  SharedTreeLock hold(treeLock);
  EXPECT_EQ(top->findFile(1)->chance, ChancePoor);
  EXPECT_EQ(added.load(), GetParam().analysisWaits);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, RecoveryDeadlockTest,
    ::testing::Values(DeadlockCase{"Tree", true, false}, DeadlockCase{"List", false, false},
                      DeadlockCase{"TreeWhileAnAnalysisWaits", true, true},
                      DeadlockCase{"ListWhileAnAnalysisWaits", false, true}),
    [](const ::testing::TestParamInfo<DeadlockCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace bravik::test
