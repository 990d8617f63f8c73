#include "fs/TreeLock.h"

namespace bravik {

void TreeLock::acquireShared() {
  std::unique_lock<std::mutex> section(section_);
  if ((!preferReaders_ && waitingWriters_ > 0) || active_ < 0) {
    ++waitingReaders_;
    section.unlock();
    // The thread that opens the gate has already counted this reader as active.
    readerGate_.acquire();
    return;
  }
  ++active_;
}

void TreeLock::acquireExclusive() {
  std::unique_lock<std::mutex> section(section_);
  if (active_ != 0) {
    ++waitingWriters_;
    section.unlock();
    // The thread that opens the gate has already set the active count to -1 for this writer.
    writerGate_.acquire();
    return;
  }
  active_ = -1;
}

void TreeLock::release() {
  std::lock_guard<std::mutex> section(section_);
  if (active_ > 0)
    --active_;
  else if (active_ < 0)
    active_ = 0;
  if (active_ != 0) return;
  if (waitingWriters_ > 0) {
    --waitingWriters_;
    active_ = -1;
    writerGate_.release();
  } else if (waitingReaders_ > 0) {
    active_ = waitingReaders_;
    waitingReaders_ = 0;
    readerGate_.release(active_);
  }
}

TreeLock::Counts TreeLock::counts() const {
  std::lock_guard<std::mutex> section(section_);
  return {active_, waitingReaders_, waitingWriters_};
}

}  // namespace bravik
