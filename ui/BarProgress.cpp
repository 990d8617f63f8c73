#include "ui/BarProgress.h"

#include <QProgressBar>

#include <climits>

#include "ui/UiThread.h"

namespace bravik::ui {

namespace {
// QProgressBar counts in int; larger ranges are scaled down together with the position.
int scaled(std::uint32_t value, std::uint32_t maximum) {
  if (maximum <= static_cast<std::uint32_t>(INT_MAX)) return static_cast<int>(value);
  return static_cast<int>(value >> 1);
}
}  // namespace

BarProgress::BarProgress(QProgressBar* bar, std::function<void(const QString&)> showText)
    : bar_(bar), showText_(std::move(showText)) {}

void BarProgress::setRange(std::uint32_t maximum) {
  maximum_.store(maximum);
  position_.store(0);
  scheduleBar();
}

void BarProgress::setPosition(std::uint32_t position) {
  position_.store(position);
  scheduleBar();
}

void BarProgress::scheduleBar() {
  if (!bar_ || barPending_.exchange(true)) return;
  postToUi(this, [this] {
    barPending_.store(false);
    if (!bar_) return;
    const std::uint32_t maximum = maximum_.load();
    bar_->setRange(0, scaled(maximum, maximum));
    bar_->setValue(scaled(std::min(position_.load(), maximum), maximum));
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
    showText_(shown);
  });
}

}  // namespace bravik::ui
