/*
 * Shows tips from a tip file kept beside the program. The constructor builds the layout (a white
 * panel with an information icon, a bold heading and a wrapping plain-text label, then the
 * start-up check box and the OK and next-tip buttons). It then opens the file, seeks to the stored
 * position and shows the first tip. Each press of the next-tip button reads one more tip. The
 * destructor stores the file's position so the next showing continues from there. accept stores
 * the check box.
 */
#include "ui/TipsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/settings/SettingsStore.h"

namespace bravik::ui {

namespace {


}  // namespace

TipsDialog::TipsDialog(SettingsStore& settings, const std::string& programDirectory,
                       QWidget* parent)
    : QDialog(parent), settings_(settings) {
  setWindowTitle(QString::fromStdString(resourceText(TextId::TipOfTheDay)));
  auto* icon = new QLabel(this);
  icon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  auto* heading = new QLabel(QString::fromStdString(resourceText(TextId::DidYouKnow)), this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  text_ = new QLabel(this);
  text_->setObjectName("1013");
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setMinimumSize(360, 100);
  // Plain text, so a tip's characters are never taken as markup.
  text_->setTextFormat(Qt::PlainText);

  auto* paper = new QWidget(this);
  paper->setAutoFillBackground(true);
  QPalette white = paper->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  paper->setPalette(white);
  auto* paperLayout = new QHBoxLayout(paper);
  paperLayout->addWidget(icon);
  auto* textColumn = new QVBoxLayout;
  textColumn->addWidget(heading);
  // The stretch factor gives the tip text all the spare height of the panel.
  textColumn->addWidget(text_, 1);
  paperLayout->addLayout(textColumn, 1);

  showAtStart_ = new QCheckBox(QString::fromStdString(resourceText(TextId::ShowTipsAtStartup)), this);
  showAtStart_->setObjectName("1011");
  // The check box starts from the stored setting; only accept writes it back, so closing the
  // dialog any other way keeps the old value.
  showAtStart_->setChecked(settings.bShowTips());
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* next = buttons->addButton(QString::fromStdString(resourceText(TextId::NextTip)), QDialogButtonBox::ActionRole);
  next->setObjectName("1010");
  connect(next, &QPushButton::clicked, this, &TipsDialog::nextTip);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* bottom = new QHBoxLayout;
  bottom->addWidget(showAtStart_);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(paper, 1);
  layout->addLayout(bottom);

  // When the file does not open, it stays closed, no tip is read, and the destructor stores no
  // position.
  if (!file_.open(programDirectory + "/" + kTipFileName)) {
    text_->setText(QString::fromStdString(resourceText(TextId::NoTips)));
    return;
  }
  // A failed seek is reported, but a tip is still read from wherever the file now stands.
  if (!file_.seek(settings.dwTipFilePos())) reportSeekFailure();
  nextTip();
}

TipsDialog::~TipsDialog() {
  // The position is stored on every close, OK or not, so the tips shown this time are skipped next
  // time.
  if (file_.isOpen()) settings_.setDwTipFilePos(file_.position());
}

void TipsDialog::nextTip() {
  std::string tip;
  switch (file_.next(tip)) {
    case TipResult::Tip:
      text_->setText(QString::fromStdString(tip));
      break;
    case TipResult::NoTip:
      text_->setText(QString::fromStdString(resourceText(TextId::NoTips)));
      break;
    // After a seek failure the label keeps its previous text.
    case TipResult::SeekFailed:
      reportSeekFailure();
      break;
  }
}

void TipsDialog::reportSeekFailure() {
  prompter().messageBox(resourceText(TextId::TipsUnreadable), resourceText(TextId::ProgramName), MessageIcon::Error,
                        MessageButtons::Ok);
}

void TipsDialog::accept() {
  // The check box is stored before the base class closes the dialog.
  settings_.setBShowTips(showAtStart_->isChecked());
  QDialog::accept();
}

}  // namespace bravik::ui
