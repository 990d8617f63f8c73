/*
 * Builds the search-by-name dialog from the four stored search settings and writes them back on
 * OK. The edit and the three check boxes are owned by the dialog through Qt parenting; text() and
 * deletedOnly() read them live, so callers ask after exec() returns. accept() is connected to the
 * OK button in place of QDialog::accept, so the empty-text check and the saving of settings run on
 * every OK.
 */
#include "ui/NameSearchDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/settings/SettingsStore.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

QString label(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// Creates a check box titled from resource text, with object name `id` and its initial state; the
// parent owns it.
QCheckBox* checkBox(std::uint32_t textId, const char* id, bool checked, QWidget* parent) {
  auto* box = new QCheckBox(label(textId), parent);
  box->setObjectName(id);
  box->setChecked(checked);
  return box;
}

}  // namespace

NameSearchDialog::NameSearchDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setObjectName("nameSearchDialog");
  setWindowTitle(label(TextId::SearchTitle));
  text_ = new QLineEdit(QString::fromStdString(settings.strLastSearchString()), this);
  text_->setObjectName("1015");
  // Selecting the last search text lets typing replace it at once rather than add to it.
  text_->selectAll();
  wholeName_ = checkBox(TextId::SearchWholeName, "1016", settings.bSearchMatchFullName(), this);
  matchCase_ = checkBox(TextId::SearchMatchCase, "1017", settings.bSearchMatchCase(), this);
  deletedOnly_ = checkBox(TextId::SearchDeletedOnly, "1021", settings.bSearchDeletedOnly(), this);
  auto* prompt = new QLabel(label(TextId::SearchFindWhat), this);
  prompt->setBuddy(text_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &NameSearchDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(text_);
  layout->addWidget(wholeName_);
  layout->addWidget(matchCase_);
  layout->addWidget(deletedOnly_);
  layout->addWidget(buttons);
}

std::string NameSearchDialog::text() const { return text_->text().toStdString(); }

bool NameSearchDialog::deletedOnly() const { return deletedOnly_->isChecked(); }

void NameSearchDialog::accept() {
  // An empty text ends the dialog as Rejected, so the caller runs no search and the stored
  // settings keep their earlier values.
  if (text_->text().isEmpty()) {
    QDialog::reject();
    return;
  }
  // Settings are written only here, after the text check and before the dialog closes, so anything
  // reading them after exec() sees the new values.
  settings_.setStrLastSearchString(text());
  settings_.setBSearchMatchFullName(wholeName_->isChecked());
  settings_.setBSearchMatchCase(matchCase_->isChecked());
  settings_.setBSearchDeletedOnly(deletedOnly());
  QDialog::accept();
}

}  // namespace bravik::ui
