#pragma once
// The name-repair prompt of a recovery: a found name that cannot be written as it is (a lost
// first character "?", characters no file name may hold) gets a new name typed by the user, or
// every bad character replaced by one character, for this name or for the rest of the job.
#include <QDialog>

#include <string>

#include "base/Prompter.h"

class QCheckBox;
class QLineEdit;

namespace bravik::ui {

class NameRepairDialog : public QDialog {
  Q_OBJECT

 public:
  NameRepairDialog(const std::string& foundName, QWidget* parent = nullptr);

  // Shows the dialog and returns the answer; `result` as Prompter::repairName describes it.
  NameRepairAnswer ask(NameRepair& result);

 private:
  void tryAccept();
  void messageBox(std::uint32_t text);

  std::string found_;
  QLineEdit* newName_;
  QCheckBox* replaceAll_;
  QLineEdit* replacement_;
  bool stopped_ = false;
  NameRepair answer_;
};

}  // namespace bravik::ui
