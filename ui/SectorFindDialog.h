#pragma once
// The sector viewer's Find dialog: a text field and a hexadecimal field (pairs of digits), radio
// buttons that choose between them, and for a text whether its case matters and whether it is
// searched as UTF-16. Every change of the text writes its bytes into the hexadecimal field. The
// values start from the settings and are stored back on OK.
#include <QDialog>

#include "io/SectorPattern.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class HexPairsEdit;

class SectorFindDialog : public QDialog {
  Q_OBJECT

 public:
  // `settings` may be null (nothing is read or stored then).
  SectorFindDialog(QWidget* parent, SettingsStore* settings);

  bool textMode() const;
  // True when the chosen mode's field is empty.
  bool fieldEmpty() const;
  SectorPattern pattern() const;

  QLineEdit* textField() const { return text_; }
  HexPairsEdit* hexField() const { return hex_; }
  QRadioButton* textButton() const { return textButton_; }
  QRadioButton* hexButton() const { return hexButton_; }
  QCheckBox* matchCase() const { return matchCase_; }
  QCheckBox* utf16() const { return utf16_; }

  void accept() override;

 private:
  void showMode();

  SettingsStore* settings_;
  QLineEdit* text_;
  HexPairsEdit* hex_;
  QRadioButton* textButton_;
  QRadioButton* hexButton_;
  QCheckBox* matchCase_;
  QCheckBox* utf16_;
};

}  // namespace bravik::ui
