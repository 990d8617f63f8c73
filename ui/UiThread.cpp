/*
 * postToUi queues work on the receiver's thread. runOnUi runs work at once on that thread, since a
 * blocking queued call to one's own thread would never return, and otherwise waits for it to run.
 */
#include "ui/UiThread.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace bravik::ui {

void postToUi(QObject* receiver, std::function<void()> work) {
  QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

void runOnUi(QObject* receiver, const std::function<void()>& work) {
  if (QThread::currentThread() == receiver->thread()) {
    work();
    return;
  }
  QMetaObject::invokeMethod(receiver, work, Qt::BlockingQueuedConnection);
}

}  // namespace bravik::ui
