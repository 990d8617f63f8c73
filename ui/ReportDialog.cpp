#include "ui/ReportDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

ReportDialog::ReportDialog(const QString& text, const QString& caption, QWidget* parent)
    : QDialog(parent), text_(new QPlainTextEdit(this)) {
  setWindowTitle(caption);
  text_->setObjectName("1061");
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setPlainText(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* copy = buttons->addButton(QString::fromStdString(resourceText(TextId::CopyText)), QDialogButtonBox::ActionRole);
  copy->setObjectName("1062");
  connect(copy, &QPushButton::clicked, this, &ReportDialog::copyAll);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(buttons);
  resize(560, 320);
}

void ReportDialog::copyAll() {
  QApplication::clipboard()->setText(text_->toPlainText());
}

}  // namespace bravik::ui
