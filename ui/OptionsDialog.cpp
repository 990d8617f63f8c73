/*
 * Shows six settings as check boxes on one tab page and writes them back on OK; Cancel writes
 * nothing. Each box carries a numeric object name: the constructor creates it under that name and
 * accept() finds it again by the same name, so both lists must use matching names. Two boxes are
 * shown inverted, 1119 ticked when bFullExtAnalyzing is off and 1139 when office previews are not
 * allowed, and accept() inverts them back before storing.
 */
#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/settings/SettingsStore.h"

namespace bravik::ui {

namespace {


// Looks the box up among the page's children by object name; the name must be one that addBox
// created.
bool checkedBox(const QWidget* page, const char* id) {
  return page->findChild<QCheckBox*>(QString::fromLatin1(id))->isChecked();
}

}  // namespace

OptionsDialog::OptionsDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings), page_(new QWidget) {
  setWindowTitle(QString::fromStdString(resourceText(TextId::Options)));
  new QVBoxLayout(page_);
  addBox("1064", QString::fromStdString(resourceText(TextId::WarnMountedReadWrite)),
         settings.bShowMountPointPrompt());
  addBox("1063", QString::fromStdString(resourceText(TextId::ShowRecoveryChance)), settings.bShowRecoveryProbability());
  addBox("1117", QString::fromStdString(resourceText(TextId::OfferSaveSession)),
         settings.bShowAskSaveRecoverySession());
  addBox("1119", QString::fromStdString(resourceText(TextId::FasterDeepAnalysis)),
         !settings.bFullExtAnalyzing());
  addBox("1138", QString::fromStdString(resourceText(TextId::PreviewUnknownAsText)), settings.bPreviewUnknownAsText());
  addBox("1139", QString::fromStdString(resourceText(TextId::AskBeforeOfficePreview)), !settings.officePreviewAllowed());
  // The layout is the QVBoxLayout made for page_ above, so the cast holds; the stretch keeps the
  // boxes packed at the top when the page grows taller.
  static_cast<QVBoxLayout*>(page_->layout())->addStretch(1);

  auto* pages = new QTabWidget(this);
  // page_ was created without a parent; addTab reparents it, so the tab widget owns and deletes
  // it.
  pages->addTab(page_, QString::fromStdString(resourceText(TextId::SettingsPage)));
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
  // Inverted as in the constructor: a ticked box stores false, and the same holds for 1139 below.
  settings_.setBFullExtAnalyzing(!checkedBox(page_, "1119"));
  settings_.setBPreviewUnknownAsText(checkedBox(page_, "1138"));
  settings_.setOfficePreviewAllowed(!checkedBox(page_, "1139"));
  QDialog::accept();
}

}  // namespace bravik::ui
