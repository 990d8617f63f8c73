/*
 * Runs the work on its own thread behind a modal dialog without buttons. The worker sets a shared
 * done flag, a timer on the user-interface thread polls that flag and accepts the dialog, and
 * runWithWaitDialog joins the thread only after exec returns.
 */
#include "ui/WaitDialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <thread>

namespace bravik::ui {

namespace {
constexpr int kDonePollMs = 100;
}

WaitDialog::WaitDialog(const QString& text, const std::atomic<bool>& done, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), done_(done) {
  setObjectName("waitDialog");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(text, this);
  label->setObjectName("waitText");
  label->setVisible(!text.isEmpty());
  layout->addWidget(label);
  setCursor(Qt::BusyCursor);
  timer_ = new QTimer(this);
  // The dialog is accepted from the timer on the user-interface thread; the worker itself only
  // stores the flag.
  connect(timer_, &QTimer::timeout, this, [this] {
    if (done_.load()) accept();
  });
  timer_->start(kDonePollMs);
}

void WaitDialog::closeEvent(QCloseEvent* event) {
  if (done_.load())
    QDialog::closeEvent(event);
  else
    event->ignore();
}

void runWithWaitDialog(QWidget* parent, const QString& text, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  // Capturing by reference holds because join runs before the return that ends done and work.
  std::thread worker([&work, &done] {
    work();
    done.store(true);
  });
  WaitDialog dialog(text, done, parent);
  // The work may end before the dialog shows: the timer's first look then ends it at once.
  dialog.exec();
  worker.join();
}

}  // namespace bravik::ui
