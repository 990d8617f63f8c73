/*
 * Passes worker progress to a progress bar and a text callback on the user-interface thread. A
 * report only stores the newest maximum and position in atomics, or the text under a mutex. Each
 * kind then posts at most one update through postToUi, and the posted code reads whatever values
 * are newest when it runs.
 */
#include "ui/BarProgress.h"

#include <QProgressBar>

#include <algorithm>
#include <chrono>
#include <climits>

#include "base/ProgressTimes.h"
#include "base/TextFormat.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/UiThread.h"

namespace bravik::ui {

namespace {
// A steady clock is used, so the elapsed time behind the estimate does not jump when the wall
// clock is changed.
std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// QProgressBar counts in int; larger ranges are scaled down together with the position.
int scaled(std::uint32_t value, std::uint32_t maximum) {
  // Above INT_MAX both values are halved together: a maximum of 3,000,000,000 gives a bar range of
  // 1,500,000,000, and a position of 2,000,000,000 shows as 1,000,000,000.
  if (maximum <= static_cast<std::uint32_t>(INT_MAX)) return static_cast<int>(value);
  return static_cast<int>(value >> 1);
}
}  // namespace

BarProgress::BarProgress(QProgressBar* bar, std::function<void(const QString&)> showText,
                         std::function<void(const QString&)> showProgress)
    : bar_(bar), showText_(std::move(showText)), showProgress_(std::move(showProgress)) {}

void BarProgress::setRange(std::uint32_t maximum) {
  maximum_.store(maximum);
  position_.store(0);
  startedMs_.store(nowMs());
  scheduleBar();
}

void BarProgress::setPosition(std::uint32_t position) {
  position_.store(position);
  scheduleBar();
}

void BarProgress::scheduleBar() {
  // exchange returns the old flag, so when an update is already queued this report only leaves its
  // values for that update.
  if (!bar_ || barPending_.exchange(true)) return;
  postToUi(this, [this] {
    // The flag is cleared before the values are read, so a report that arrives while this runs
    // queues a fresh update rather than being lost.
    barPending_.store(false);
    if (!bar_) return;
    const std::uint32_t maximum = maximum_.load();
    const std::uint32_t position = std::min(position_.load(), maximum);
    bar_->setRange(0, scaled(maximum, maximum));
    bar_->setValue(scaled(position, maximum));
    if (showProgress_ && maximum > 0) {
      const auto elapsed = static_cast<std::uint64_t>(std::max<std::int64_t>(0, nowMs() - startedMs_.load()) / 1000);
      // The position was clamped to the maximum, so the share stays within 0 to 100; for example,
      // 21 of 50 gives 42.
      const auto percent = static_cast<unsigned>(100.0 * position / maximum);
      showProgress_(QString::fromStdString(formatText(resourceText(TextId::ProgressDoneAndLeft),
                                                      {percent, remainingText(elapsed, position, maximum)})));
    }
  });
}

void BarProgress::setStatusText(const std::string& text) {
  if (!showText_) return;
  std::lock_guard hold(textLock_);
  text_ = text;
  if (textPending_) return;
  textPending_ = true;
  postToUi(this, [this] {
    QString shown;
    {
      std::lock_guard inner(textLock_);
      textPending_ = false;
      shown = QString::fromStdString(text_);
    }
    // The text is copied under the lock and shown after the lock is released, so a worker's next
    // setStatusText never waits on the callback.
    showText_(shown);
  });
}

}  // namespace bravik::ui
