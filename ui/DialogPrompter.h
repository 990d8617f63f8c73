#pragma once
// The prompts of the core shown as dialogs of the windowed program: message boxes, the
// operation report, the file-exists and name-repair prompts of a recovery. Workers may ask from
// their own thread: the dialog is shown on the user-interface thread and the worker waits for
// the answer.
#include <QObject>

#include "base/Prompter.h"

class QWidget;

namespace bravik::ui {

class DialogPrompter : public QObject, public Prompter {
  Q_OBJECT

 public:
  // Dialogs are shown over `window` (which may be null); the object lives on the UI thread.
  explicit DialogPrompter(QWidget* window);

  PromptAnswer messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                          MessageButtons buttons) override;
  void showReport(const std::string& text, const std::string& caption) override;
  FileExistsAnswer fileExists(const std::string& text) override;
  NameRepairAnswer repairName(const std::string& foundName, NameRepair& result) override;

 private:
  QWidget* window_;
};

}  // namespace bravik::ui
