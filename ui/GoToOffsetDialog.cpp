/*
 * Builds the sector viewer's Go to dialog: a label whose buddy is a hexadecimal NumericEdit, plus
 * OK and Cancel. The field starts with the caret in upper-case hexadecimal followed by "h"; a
 * caret of 4096 shows "1000h". accept refuses an empty field with an error box, and callers read
 * the text through offsetText.
 */
#include "ui/GoToOffsetDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/NumericEdit.h"

namespace bravik::ui {

GoToOffsetDialog::GoToOffsetDialog(QWidget* parent, std::uint64_t caret)
    : QDialog(parent), field_(new NumericEdit(NumericEdit::Mode::Hexadecimal, true, this)) {
  setWindowTitle(QString::fromStdString(resourceText(TextId::GoToOffsetTitle)));
  field_->setObjectName("1080");
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromStdString(resourceText(TextId::GoToOffsetLabel)), this);
  // The label's mnemonic moves the focus to the field.
  label->setBuddy(field_);
  layout->addWidget(label);
  layout->addWidget(field_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &GoToOffsetDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &GoToOffsetDialog::reject);
  field_->setText(QString::number(caret, 16).toUpper() + "h");
  // With all the text selected, typing replaces the caret offset.
  field_->selectAll();
  field_->setFocus();
}

QString GoToOffsetDialog::offsetText() const { return field_->text(); }

void GoToOffsetDialog::accept() {
  if (field_->text().isEmpty()) {
    prompter().messageBox(resourceText(TextId::EnterOffset), resourceText(TextId::ProgramName), MessageIcon::Error,
                          MessageButtons::Ok);
    // Returning without calling QDialog::accept leaves the dialog open for another try.
    return;
  }
  QDialog::accept();
}

}  // namespace bravik::ui
