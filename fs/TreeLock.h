#pragma once
// The readers-writer lock over the file lists of all folders of the tree. An analysis appends
// files under the exclusive lock; views (file list, recovery, filter) hold the shared lock for one
// walk of a folder.
//
// A thread that cannot enter at once waits on its own semaphore after leaving the critical
// section; the thread that releases the lock last hands it on by setting the active count for the
// threads it wakes before waking them, so a wake-up is never lost and a woken thread never has to
// compete again. When the lock falls free a waiting writer is preferred; otherwise all waiting
// readers enter together.
//
// With prefer-readers off, a reader that arrives while a writer waits queues behind it, so a
// steady stream of readers cannot keep a writer out. With prefer-readers on, readers join the
// active readers even while a writer waits, and wait only while a writer is inside.
//
// The lock is not recursive: a thread that holds it must not acquire it again.
//
// A thread that holds the tree lock never messages the user interface, prompts, or does file
// I/O. The user interface thread takes the lock itself (to fill the file list, to store a
// computed chance), so a holder that waits for it, for a sent message or a prompt, deadlocks with
// it; and file I/O can take any time. A worker copies what it needs out of the tree under the
// lock (names, locations, sizes, times), lets go, and then writes, prompts and messages.
#include <cstdint>
#include <mutex>
#include <semaphore>

namespace bravik {

class TreeLock {
 public:
  explicit TreeLock(bool preferReaders) : preferReaders_(preferReaders) {}
  TreeLock(const TreeLock&) = delete;
  TreeLock& operator=(const TreeLock&) = delete;

  void acquireShared();
  void acquireExclusive();
  // Leaves the lock, whichever way it was taken.
  void release();

  // The counts at one instant, for diagnostics: they may change as soon as this returns.
  struct Counts {
    std::int32_t active;  // n > 0 readers inside, -1 one writer inside, 0 free
    std::int32_t waitingReaders;
    std::int32_t waitingWriters;
  };
  Counts counts() const;

 private:
  static constexpr std::ptrdiff_t kMaxWaiting = 0x7fffffff;

  mutable std::mutex section_;
  std::counting_semaphore<kMaxWaiting> readerGate_{0};
  std::counting_semaphore<kMaxWaiting> writerGate_{0};
  std::int32_t waitingReaders_ = 0;
  std::int32_t waitingWriters_ = 0;
  std::int32_t active_ = 0;  // n > 0 readers inside, -1 one writer inside, 0 free
  const bool preferReaders_;
};

// Holds the lock shared for the lifetime of the guard.
class SharedTreeLock {
 public:
  explicit SharedTreeLock(TreeLock& lock) : lock_(lock) { lock_.acquireShared(); }
  ~SharedTreeLock() { lock_.release(); }
  SharedTreeLock(const SharedTreeLock&) = delete;
  SharedTreeLock& operator=(const SharedTreeLock&) = delete;

 private:
  TreeLock& lock_;
};

// Holds the lock exclusively for the lifetime of the guard.
class ExclusiveTreeLock {
 public:
  explicit ExclusiveTreeLock(TreeLock& lock) : lock_(lock) { lock_.acquireExclusive(); }
  ~ExclusiveTreeLock() { lock_.release(); }
  ExclusiveTreeLock(const ExclusiveTreeLock&) = delete;
  ExclusiveTreeLock& operator=(const ExclusiveTreeLock&) = delete;

 private:
  TreeLock& lock_;
};

}  // namespace bravik
