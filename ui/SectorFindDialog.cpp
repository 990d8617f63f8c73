/*
 * Builds the sector Find dialog. It restores the last text, hex string and mode from the settings
 * when they are given, and stores them again on OK. showMode enables the chosen mode's controls
 * and focuses its field. pattern() turns the current fields into a SectorPattern through
 * textPattern or hexPattern.
 */
#include "ui/SectorFindDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>

#include "app/settings/SettingsStore.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/HexPairsEdit.h"

namespace bravik::ui {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

}  // namespace

SectorFindDialog::SectorFindDialog(QWidget* parent, SettingsStore* settings)
    : QDialog(parent),
      settings_(settings),
      text_(new QLineEdit(this)),
      hex_(new HexPairsEdit(this)),
      textButton_(new QRadioButton(text(TextId::FindText), this)),
      hexButton_(new QRadioButton(text(TextId::FindHex), this)),
      matchCase_(new QCheckBox(text(TextId::FindMatchCase), this)),
      utf16_(new QCheckBox(text(TextId::FindUtf16), this)) {
  setWindowTitle(text(TextId::FindTitle));
  text_->setObjectName("1083");
  hex_->setObjectName("1084");
  textButton_->setObjectName("1085");
  hexButton_->setObjectName("1086");
  auto* layout = new QGridLayout(this);
  layout->addWidget(textButton_, 0, 0);
  layout->addWidget(text_, 0, 1);
  layout->addWidget(matchCase_, 1, 1);
  layout->addWidget(utf16_, 2, 1);
  layout->addWidget(hexButton_, 3, 0);
  layout->addWidget(hex_, 3, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons, 4, 0, 1, 2);
  connect(buttons, &QDialogButtonBox::accepted, this, &SectorFindDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &SectorFindDialog::reject);
  // This is connected before the stored values load, so setting the stored text also writes its
  // bytes into the hex field. The stored hex string, set right after, then replaces them.
  connect(text_, &QLineEdit::textChanged, this, [this](const QString& typed) { hex_->setBytes(typed.toStdString()); });
  if (settings_) {
    text_->setText(QString::fromStdString(settings_->strLastSectorsSearchText()));
    hex_->setText(QString::fromStdString(settings_->strLastSectorsSearchHex()));
  }
  // Without settings, text mode is chosen.
  const bool textFirst = !settings_ || settings_->bLastSectorsSearchState();
  (textFirst ? textButton_ : hexButton_)->setChecked(true);
  // Only the text button is connected. Its toggled signal fires whenever the choice switches
  // either way, so showMode runs once per change. The call below covers the initial state.
  connect(textButton_, &QRadioButton::toggled, this, &SectorFindDialog::showMode);
  showMode();
}

void SectorFindDialog::showMode() {
  const bool textChosen = textMode();
  text_->setEnabled(textChosen);
  matchCase_->setEnabled(textChosen);
  utf16_->setEnabled(textChosen);
  hex_->setEnabled(!textChosen);
  // The cast relies on HexPairsEdit deriving from QLineEdit.
  QLineEdit* field = textChosen ? text_ : static_cast<QLineEdit*>(hex_);
  field->setFocus();
  // Selecting the whole field lets typing replace the old search at once.
  field->selectAll();
}

bool SectorFindDialog::textMode() const { return textButton_->isChecked(); }

// Only the chosen mode's field is checked; the other one may still hold text.
bool SectorFindDialog::fieldEmpty() const { return (textMode() ? text_->text() : hex_->text()).isEmpty(); }

SectorPattern SectorFindDialog::pattern() const {
  if (textMode()) return textPattern(text_->text().toStdString(), matchCase_->isChecked(), utf16_->isChecked());
  return hexPattern(hex_->text().toStdString());
}

void SectorFindDialog::accept() {
  // Both fields and the mode are stored, whichever mode was used.
  if (settings_) {
    settings_->setStrLastSectorsSearchText(text_->text().toStdString());
    settings_->setStrLastSectorsSearchHex(hex_->text().toStdString());
    settings_->setBLastSectorsSearchState(textMode());
  }
  QDialog::accept();
}

}  // namespace bravik::ui
