#include "peekplug/SourceWorker.h"

#include <QMetaObject>

namespace peekplug {

SourceWorker::SourceWorker() {
  context_ = new QObject;
  context_->moveToThread(&thread_);
  thread_.start();
}

SourceWorker::~SourceWorker() {
  thread_.quit();
  thread_.wait();
  // Tasks still queued die with the context object, now that its thread has ended.
  delete context_;
}

void SourceWorker::run(std::function<void()> task) {
  QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void SourceWorker::deliver(QObject* target, std::function<void()> result) {
  QMetaObject::invokeMethod(target, std::move(result), Qt::QueuedConnection);
}

}  // namespace peekplug
