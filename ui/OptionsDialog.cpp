#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "services/ResourceLibrary.h"
#include "app/settings/SettingsStore.h"

namespace bravik::ui {

namespace {

constexpr unsigned kCaption = 61263;

bool checkedBox(const QWidget* page, const char* id) {
  return page->findChild<QCheckBox*>(QString::fromLatin1(id))->isChecked();
}

}  // namespace

OptionsDialog::OptionsDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), page_(new QWidget) {
  setWindowTitle(QString::fromStdString(resourceText(kCaption)));
  new QVBoxLayout(page_);
  addBox("1064", tr("Warn before analysing a drive that is mounted read-write"),
         settings.bShowMountPointPrompt());
  addBox("1063", tr("Show the recovery chance of files"), settings.bShowRecoveryProbability());
  addBox("1117", tr("Offer to save the analysis as a session before it is discarded"),
         settings.bShowAskSaveRecoverySession());
  addBox("1119", tr("Faster deep analysis of found partitions: skip space in use by files"),
         !settings.bFullExtAnalyzing());
  addBox("1138", tr("Preview files of unknown type as text"), settings.bPreviewUnknownAsText());
  addBox("1139", tr("Ask before previewing office documents"), !settings.officePreviewAllowed());
  static_cast<QVBoxLayout*>(page_->layout())->addStretch(1);

  auto* pages = new QTabWidget(this);
  pages->addTab(page_, tr("Settings"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
}

void OptionsDialog::addBox(const char* id, const QString& text, bool checked) {
  auto* box = new QCheckBox(text, page_);
  box->setObjectName(QString::fromLatin1(id));
  box->setChecked(checked);
  page_->layout()->addWidget(box);
}

void OptionsDialog::accept() {
  settings_.setBShowMountPointPrompt(checkedBox(page_, "1064"));
  settings_.setBShowRecoveryProbability(checkedBox(page_, "1063"));
  settings_.setBShowAskSaveRecoverySession(checkedBox(page_, "1117"));
  settings_.setBFullExtAnalyzing(!checkedBox(page_, "1119"));
  settings_.setBPreviewUnknownAsText(checkedBox(page_, "1138"));
  settings_.setOfficePreviewAllowed(!checkedBox(page_, "1139"));
  QDialog::accept();
}

}  // namespace bravik::ui
