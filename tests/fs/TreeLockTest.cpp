// The tree lock under real threads: mutual exclusion under load, the hand-off rules when the lock
// falls free, and where a reader that arrives while a writer waits goes. The scenarios wait for
// the lock's counts to reach a state by polling in steps of a millisecond, so no outcome depends
// on how fast a thread runs; a rule that is broken shows up as a state that is never reached (the
// poll gives up, the test fails and lets every thread finish), and a thread left waiting for ever
// ends the program with a message rather than hanging it.
#include "fs/TreeLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace bravik {
namespace {

// Polls `condition` for at most about 20 seconds.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 20000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// A thread stuck in the lock cannot be freed from outside, so a lost wake-up ends the program
// with a message instead of hanging it.
[[noreturn]] void abortStuck() {
  std::fprintf(stderr, "a thread never got the tree lock (lost wake-up)\n");
  std::abort();
}

// Joins `threads`, each of which counts itself in `finished` as its last step.
void joinAll(std::vector<std::thread>& threads, const std::atomic<int>& finished) {
  const int total = static_cast<int>(threads.size());
  if (!eventually([&] { return finished.load() == total; })) abortStuck();
  for (auto& thread : threads) thread.join();
}

// A thread that takes the lock, says so, and keeps it until told to let go.
class Holder {
 public:
  Holder(TreeLock& lock, bool exclusive) {
    thread_ = std::thread([this, &lock, exclusive] {
      if (exclusive)
        lock.acquireExclusive();
      else
        lock.acquireShared();
      inside_ = true;
      for (int i = 0; i < 20000 && !letGo_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      lock.release();
      done_ = true;
    });
  }
  ~Holder() { finish(); }

  bool inside() const { return inside_; }
  void letGo() { letGo_ = true; }
  void finish() {
    letGo_ = true;
    if (!thread_.joinable()) return;
    if (!eventually([this] { return done_.load(); })) abortStuck();
    thread_.join();
  }

 private:
  std::atomic<bool> inside_{false};
  std::atomic<bool> letGo_{false};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class TreeLockPreference : public ::testing::TestWithParam<bool> {};

// A reader arriving while readers are inside and a writer waits queues behind the writer when
// readers are not preferred (so readers that keep coming cannot keep the writer out), and joins
// the readers inside when they are.
TEST_P(TreeLockPreference, ReaderArrivingWhileWriterWaits) {
  const bool preferReaders = GetParam();
  TreeLock lock(preferReaders);
  Holder first(lock, false);
  ASSERT_TRUE(eventually([&] { return first.inside(); }));
  Holder writer(lock, true);
  ASSERT_TRUE(eventually([&] { return lock.counts().waitingWriters == 1; }));

  Holder second(lock, false);
  ASSERT_TRUE(eventually([&] { return second.inside() || lock.counts().waitingReaders == 1; }));
  EXPECT_EQ(second.inside(), preferReaders);
  EXPECT_FALSE(writer.inside());

  // Once the readers inside leave, the writer gets the lock ahead of any reader still waiting.
  first.letGo();
  second.letGo();
  ASSERT_TRUE(eventually([&] { return writer.inside(); }));
  EXPECT_EQ(lock.counts().active, -1);
  writer.letGo();
  ASSERT_TRUE(eventually([&] { return second.inside(); }));
}

// When a writer leaves, a waiting writer is preferred over waiting readers; when the last writer
// leaves, every waiting reader enters at once.
TEST_P(TreeLockPreference, ReleasePrefersWriterThenAdmitsAllReaders) {
  TreeLock lock(GetParam());
  Holder owner(lock, true);
  ASSERT_TRUE(eventually([&] { return owner.inside(); }));

  std::vector<std::unique_ptr<Holder>> readers;
  for (int i = 0; i < 3; ++i) readers.push_back(std::make_unique<Holder>(lock, false));
  ASSERT_TRUE(eventually([&] { return lock.counts().waitingReaders == 3; }));
  Holder nextWriter(lock, true);
  ASSERT_TRUE(eventually([&] { return lock.counts().waitingWriters == 1; }));

  owner.finish();
  ASSERT_TRUE(eventually([&] { return nextWriter.inside(); }));
  TreeLock::Counts counts = lock.counts();
  EXPECT_EQ(counts.active, -1);
  EXPECT_EQ(counts.waitingReaders, 3);
  EXPECT_EQ(counts.waitingWriters, 0);

  nextWriter.finish();
  const auto allInside = [&] {
    for (const auto& reader : readers)
      if (!reader->inside()) return false;
    return true;
  };
  ASSERT_TRUE(eventually(allInside));
  counts = lock.counts();
  EXPECT_EQ(counts.active, 3);
  EXPECT_EQ(counts.waitingReaders, 0);

  readers.clear();
  EXPECT_EQ(lock.counts().active, 0);
}

// Many threads mixing shared and exclusive use: a writer is always alone, readers never see a
// write in progress, no update is lost, and every thread finishes (a lost wake-up would leave a
// thread waiting for ever).
TEST_P(TreeLockPreference, MutualExclusionUnderLoad) {
  TreeLock lock(GetParam());
  std::atomic<int> readersInside{0};
  std::atomic<int> writersInside{0};
  std::atomic<int> violations{0};
  std::uint64_t shared = 0;  // written only under the exclusive lock
  std::atomic<int> finished{0};
  constexpr int kWriters = 3, kReaders = 5, kRounds = 2000;

  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        ExclusiveTreeLock guard(lock);
        if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) ++violations;
        const std::uint64_t before = shared;
        if (i % 64 == 0) std::this_thread::yield();
        shared = before + 1;
        writersInside.fetch_sub(1);
      }
      ++finished;
    });
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        SharedTreeLock guard(lock);
        readersInside.fetch_add(1);
        const std::uint64_t seen = shared;
        if (writersInside.load() != 0) ++violations;
        if (i % 64 == 0) std::this_thread::yield();
        if (shared != seen) ++violations;
        readersInside.fetch_sub(1);
      }
      ++finished;
    });
  joinAll(threads, finished);

  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(shared, static_cast<std::uint64_t>(kWriters) * kRounds);
  const TreeLock::Counts counts = lock.counts();
  EXPECT_EQ(counts.active, 0);
  EXPECT_EQ(counts.waitingReaders, 0);
  EXPECT_EQ(counts.waitingWriters, 0);
}

INSTANTIATE_TEST_SUITE_P(Both, TreeLockPreference, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "PreferReaders" : "PreferWriters";
                         });

// Readers that keep coming do not keep writers out when readers are not preferred: the writers
// finish while the readers are still cycling. The readers' rounds are capped so a starved writer
// ends the test as a failure rather than a hang.
TEST(TreeLock, WritersGetInWhileReadersKeepComing) {
  TreeLock lock(false);
  constexpr int kReaders = 4, kWriters = 2, kWrites = 50;
  constexpr long kReaderCap = 2'000'000;
  std::atomic<int> writersDone{0};
  std::atomic<int> readersCapped{0};
  std::atomic<int> finished{0};

  std::vector<std::thread> threads;
  for (int r = 0; r < kReaders; ++r)
    threads.emplace_back([&] {
      long rounds = 0;
      while (writersDone.load() < kWriters) {
        if (++rounds > kReaderCap) {
          ++readersCapped;
          break;
        }
        SharedTreeLock guard(lock);
      }
      ++finished;
    });
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back([&] {
      for (int i = 0; i < kWrites; ++i) ExclusiveTreeLock guard(lock);
      ++writersDone;
      ++finished;
    });
  joinAll(threads, finished);

  EXPECT_EQ(writersDone.load(), kWriters);
  EXPECT_EQ(readersCapped.load(), 0);
}

}  // namespace
}  // namespace bravik
