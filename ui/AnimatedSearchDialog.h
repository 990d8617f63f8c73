#pragma once
// The modal dialog shown while a search runs on a worker (the search by name, the sector
// search): a looping busy animation and a Cancel button. The worker ends it with finishSearch(),
// through a queued invocation; closing it any other way (Cancel, Esc, the window's close
// button) leaves it unfinished, which the caller reads as a cancelled search.
#include <QDialog>

class QTimer;

namespace bravik::ui {

class AnimatedSearchDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AnimatedSearchDialog(QWidget* parent);

  // Marks the dialog as finished by the search and closes it.
  Q_INVOKABLE void finishSearch();
  bool finishedBySearch() const { return finishedBySearch_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* timer_ = nullptr;
  int step_ = 0;
  bool finishedBySearch_ = false;
};

}  // namespace bravik::ui
