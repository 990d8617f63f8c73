/*
 * Builds the status bar's panes once and switches the busy display on and off. The text label
 * stretches over the free width, while the progress label and the two bars sit at the right as
 * permanent widgets.
 */
#include "ui/BusyStatusBar.h"

#include <QLabel>
#include <QProgressBar>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

BusyStatusBar::BusyStatusBar(QWidget* parent)
    : QStatusBar(parent), text_(new QLabel(this)), progress_(new QLabel(this)) {
  setSizeGripEnabled(true);
  text_->setMinimumWidth(60);
  addWidget(text_, 1);
  progress_->setObjectName("progressText");
  progress_->setVisible(false);
  addPermanentWidget(progress_);
  const char* names[] = {"32780", "32776"};
  const std::uint32_t tips[] = {TextId::AnalysisBarTip, TextId::RecoveryBarTip};
  // Each bar starts hidden at 0 of 100 with its text off, the same state setBusy(false) leaves it
  // in.
  for (int i = 0; i < 2; ++i) {
    auto* bar = new QProgressBar(this);
    bar->setObjectName(names[i]);
    bar->setToolTip(QString::fromStdString(resourceText(tips[i])));
    bar->setFixedWidth(kBarWidth);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setVisible(false);
    addPermanentWidget(bar);
    bars_[i] = bar;
  }
}

void BusyStatusBar::setText(const QString& text) { text_->setText(text); }

QString BusyStatusBar::text() const { return text_->text(); }

void BusyStatusBar::setProgressText(const QString& text) { progress_->setText(text); }

QString BusyStatusBar::progressText() const { return progress_->text(); }

void BusyStatusBar::setBusy(bool busy) {
  progress_->setVisible(busy);
  // Leaving busy clears the progress text and resets every bar to 0, so the next run does not
  // start with the last run's values.
  if (!busy) progress_->clear();
  for (QProgressBar* bar : bars_) {
    bar->setVisible(busy);
    if (!busy) bar->setValue(0);
  }
}

// Busy is read back from bar 0's visibility, which setBusy sets together with the other panes.
bool BusyStatusBar::busy() const { return bars_[0]->isVisible(); }

}  // namespace bravik::ui
