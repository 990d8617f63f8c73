/*
 * Builds the form from resource texts and runs it through ask(). Ok goes through tryAccept, which
 * checks the typed name or the replacement character and stores the accepted name in answer_. When
 * a check fails it warns and keeps the dialog open. Skip rejects plainly, while Stop Recovery sets
 * stopped_ before rejecting; since both give a rejected result, this flag is how ask tells the two
 * apart. ask then turns the outcome and the replace-all choice into the NameRepair result.
 */
#include "ui/NameRepairDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "recovery/NameRules.h"

namespace bravik::ui {

namespace {
constexpr int kMaxNewName = 260;
}  // namespace

NameRepairDialog::NameRepairDialog(const std::string& foundName, QWidget* parent)
    : QDialog(parent),
      found_(foundName),
      newName_(new QLineEdit(this)),
      replaceAll_(new QCheckBox(QString::fromStdString(resourceText(TextId::ReplaceInLaterNames)), this)),
      replacement_(new QLineEdit("_", this)) {
  setWindowTitle(QString::fromStdString(resourceText(TextId::ProgramName)));
  auto* found = new QLabel(QString::fromStdString(foundName), this);
  found->setObjectName("1006");
  found->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Every '?' in the prefilled name becomes '_', so a lost first character shows as an underscore
  // the user can edit.
  std::string prefilled = foundName;
  for (char& c : prefilled) {
    if (c == '?') c = '_';
  }
  newName_->setObjectName("1007");
  newName_->setMaxLength(kMaxNewName);
  newName_->setText(QString::fromStdString(prefilled));
  replaceAll_->setObjectName("1056");
  replacement_->setObjectName("1057");
  replacement_->setMaxLength(1);
  replacement_->setMaximumWidth(32);
  // The replacement field can be edited only while replace-all is checked, following the box's
  // toggled signal.
  replacement_->setEnabled(false);
  connect(replaceAll_, &QCheckBox::toggled, replacement_, &QWidget::setEnabled);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromStdString(resourceText(TextId::SkipName)));
  QPushButton* stop = buttons->addButton(QString::fromStdString(resourceText(TextId::StopRecovery)), QDialogButtonBox::RejectRole);
  stop->setObjectName("1005");
  connect(stop, &QPushButton::clicked, this, [this] {
    stopped_ = true;
    reject();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &NameRepairDialog::tryAccept);
  // The box's rejected signal is left unconnected, so the Stop button, which also has the reject
  // role, acts only through its own handler.
  connect(buttons->button(QDialogButtonBox::Cancel), &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QFormLayout(this);
  layout->addRow(QString::fromStdString(resourceText(TextId::NameAsFound)), found);
  layout->addRow(QString::fromStdString(resourceText(TextId::NewName)), newName_);
  layout->addRow(replaceAll_, replacement_);
  layout->addRow(buttons);
}

NameRepairAnswer NameRepairDialog::ask(NameRepair& result) {
  const int code = exec();
  // Whatever the button, the replace-all choice carries into the job.
  result.replaceAll = replaceAll_->isChecked() && replacement_->text().size() == 1;
  result.replacement = result.replaceAll ? replacement_->text().toStdString()[0] : '_';
  if (stopped_) return NameRepairAnswer::Stop;
  if (code != QDialog::Accepted) return NameRepairAnswer::Skip;
  result.newName = answer_.newName;
  return NameRepairAnswer::Use;
}

void NameRepairDialog::tryAccept() {
  const std::string typed = newName_->text().toStdString();
  // Each failed check shows a warning and returns without accept, leaving the dialog open for
  // another try.
  if (typed.empty()) return messageBox(TextId::EnterNewName);
  if (replaceAll_->isChecked()) {
    const std::string character = replacement_->text().toStdString();
    if (character.size() != 1 || isInvalidNameChar(character[0]) || character[0] == '.')
      return messageBox(TextId::EnterReplacementChar);
    // The typed name, or the found one when it was never edited, with every bad character replaced.
    answer_.newName = repairedName(newName_->isModified() ? typed : found_, character[0]);
  } else {
    // Without replace-all, the typed name must pass isValidNewName as it stands; nothing is
    // repaired.
    if (!isValidNewName(typed)) return messageBox(TextId::NameStillInvalid);
    answer_.newName = typed;
  }
  accept();
}

void NameRepairDialog::messageBox(std::uint32_t text) {
  prompter().messageBox(resourceText(text), resourceText(TextId::ProgramName), MessageIcon::Warning,
                        MessageButtons::Ok);
}

}  // namespace bravik::ui
