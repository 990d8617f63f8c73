#pragma once
// The thread on which one viewer reads and decodes its file, so that the window never waits for
// the disk. Tasks run one at a time in the order given; a task hands its result back to the
// viewer's widget with deliver(), which runs it on the user-interface thread unless the widget
// is gone by then. The destructor waits for the running task and drops the others.
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>

namespace peekplug {

class SourceWorker {
 public:
  SourceWorker();
  SourceWorker(const SourceWorker&) = delete;
  SourceWorker& operator=(const SourceWorker&) = delete;
  ~SourceWorker();

  void run(std::function<void()> task);

  // Runs `result` on `target`'s thread when `target` still exists then.
  static void deliver(QObject* target, std::function<void()> result);

 private:
  QThread thread_;
  QObject* context_ = nullptr;  // lives in thread_; deleted once the thread has ended
};

}  // namespace peekplug
