#pragma once
// The wait dialog shown while a short worker runs (a session's save or load): an optional text,
// no buttons; the user cannot close it. A timer looks at the worker's done flag every 100 ms and
// ends the dialog once it is set. The cursor over it says that work goes on.
#include <QDialog>

#include <atomic>
#include <functional>

class QTimer;

namespace bravik::ui {

class WaitDialog : public QDialog {
  Q_OBJECT

 public:
  WaitDialog(const QString& text, const std::atomic<bool>& done, QWidget* parent = nullptr);

  // Close requests are ignored: only the done flag ends the dialog.
  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  const std::atomic<bool>& done_;
  QTimer* timer_ = nullptr;
};

// Runs `work` on a thread of its own while the wait dialog with `text` is shown over `parent`,
// and returns once the work has ended (the thread joined). The user-interface thread handles its
// events meanwhile, so the work may send to the window.
void runWithWaitDialog(QWidget* parent, const QString& text, const std::function<void()>& work);

}  // namespace bravik::ui
