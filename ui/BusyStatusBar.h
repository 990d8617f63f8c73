#pragma once
// The main window's status bar: one pane with the status text while idle; while work runs (the
// busy display) the share done and the time left beside the text, and two more panes of 150
// pixels, each holding a progress bar (pane 1 the analysis', pane 2 the recovery's, as their
// tool tips say).
#include <QStatusBar>

class QLabel;
class QProgressBar;

namespace bravik::ui {

class BusyStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  static constexpr int kBarWidth = 150;

  explicit BusyStatusBar(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const;
  // The share done and the time left of the work that runs; shown while busy.
  void setProgressText(const QString& text);
  QString progressText() const;
  // Shows or hides the two progress panes.
  void setBusy(bool busy);
  bool busy() const;
  // Progress bar 0 (pane 1) or 1 (pane 2).
  QProgressBar* bar(int index) const { return bars_[index == 0 ? 0 : 1]; }

 private:
  QLabel* text_;
  QLabel* progress_;
  QProgressBar* bars_[2];
};

}  // namespace bravik::ui
