#pragma once
// A ProgressSink that workers drive: the range and position go to a progress bar and the status
// text to a callback, both on the user-interface thread. Workers may report far more often than
// the screen can show, so a report only queues an update when none is pending, and the update
// shows the latest values. With `showProgress` the update also gives the share done and the time
// left as one text ("42% - 0:30 left"), the estimate counted from the last setRange.
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <mutex>

#include "base/ProgressSink.h"

class QProgressBar;

namespace bravik::ui {

class BarProgress : public QObject, public ProgressSink {
  Q_OBJECT

 public:
  // `bar` may be null (text only); `showText` may be empty (bar only).
  BarProgress(QProgressBar* bar, std::function<void(const QString&)> showText,
              std::function<void(const QString&)> showProgress = {});

  void setRange(std::uint32_t maximum) override;
  void setPosition(std::uint32_t position) override;
  void setStatusText(const std::string& text) override;

 private:
  void scheduleBar();

  QPointer<QProgressBar> bar_;
  std::function<void(const QString&)> showText_;
  std::function<void(const QString&)> showProgress_;
  std::atomic<std::int64_t> startedMs_{0};  // steady clock, at the last setRange
  std::atomic<std::uint32_t> maximum_{0};
  std::atomic<std::uint32_t> position_{0};
  std::atomic<bool> barPending_{false};
  std::mutex textLock_;
  std::string text_;
  bool textPending_ = false;
};

}  // namespace bravik::ui
