/*
 * Implements Prompter with Qt dialogs built inside runOnUi, so every dialog is made and run on the
 * UI thread. Each method writes its answer into a local variable from inside the lambda and
 * returns it after runOnUi returns. This is how a worker's call gets the user's choice. When the
 * lambda sets nothing, the preset default stands: Cancel or Skip.
 */
#include "ui/DialogPrompter.h"

#include <QMessageBox>
#include <QPushButton>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/NameRepairDialog.h"
#include "ui/ReportDialog.h"
#include "ui/UiThread.h"

namespace bravik::ui {

namespace {


QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    // None, and any value not listed, falls through to NoIcon.
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
  }
  // Reached only for a value outside the enum; the box then offers just Ok.
  return QMessageBox::Ok;
}

// exec returns the standard button pressed. Any value other than Ok, Yes, No or Retry becomes
// Cancel, including Cancel itself.
PromptAnswer answerOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    default: return PromptAnswer::Cancel;
  }
}

}  // namespace

DialogPrompter::DialogPrompter(QWidget* window) : window_(window) {}

PromptAnswer DialogPrompter::messageBox(const std::string& text, const std::string& caption,
                                        MessageIcon icon, MessageButtons buttons) {
  PromptAnswer answer = PromptAnswer::Cancel;
  runOnUi(this, [&] {
    QMessageBox box(qtIcon(icon), QString::fromStdString(caption), QString::fromStdString(text),
                    qtButtons(buttons), window_);
    answer = answerOf(box.exec());
  });
  return answer;
}

void DialogPrompter::showReport(const std::string& text, const std::string& caption) {
  runOnUi(this, [&] {
    ReportDialog dialog(QString::fromStdString(text), QString::fromStdString(caption), window_);
    dialog.exec();
  });
}

FileExistsAnswer DialogPrompter::fileExists(const std::string& text) {
  FileExistsAnswer answer = FileExistsAnswer::Skip;
  runOnUi(this, [&] {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(resourceText(TextId::ProgramName)),
                    QString::fromStdString(text), QMessageBox::NoButton, window_);
    // All five buttons take AcceptRole, so exec's result cannot tell them apart; clickedButton is
    // compared with each one afterwards.
    const std::pair<std::uint32_t, FileExistsAnswer> choices[] = {
        {TextId::Overwrite, FileExistsAnswer::Overwrite},
        {TextId::Skip, FileExistsAnswer::Skip},
        {TextId::OverwriteAll, FileExistsAnswer::OverwriteAll},
        {TextId::SkipAll, FileExistsAnswer::SkipAll},
        {TextId::RenameAll, FileExistsAnswer::RenameAll}};
    std::vector<std::pair<QAbstractButton*, FileExistsAnswer>> buttons;
    for (const auto& [label, value] : choices)
      buttons.emplace_back(
          box.addButton(QString::fromStdString(resourceText(label)), QMessageBox::AcceptRole), value);
    // Escape presses the second button, Skip.
    box.setEscapeButton(buttons[1].first);
    box.exec();
    // If no listed button matches the clicked one, the answer stays Skip.
    for (const auto& [button, value] : buttons) {
      if (box.clickedButton() == button) answer = value;
    }
  });
  return answer;
}

NameRepairAnswer DialogPrompter::repairName(const std::string& foundName, NameRepair& result) {
  NameRepairAnswer answer = NameRepairAnswer::Skip;
  runOnUi(this, [&] {
    NameRepairDialog dialog(foundName, window_);
    // ask fills `result` with the repaired name; its answer replaces the Skip default.
    answer = dialog.ask(result);
  });
  return answer;
}

}  // namespace bravik::ui
