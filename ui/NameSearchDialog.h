#pragma once
// The search-by-name dialog: the text to find (edit 1015, starting from the last one), whole
// name (1016), match case (1017) and deleted only (1021). OK with a text stores the four
// settings; OK without a text closes it as Cancel does.
#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class NameSearchDialog : public QDialog {
  Q_OBJECT

 public:
  NameSearchDialog(SettingsStore& settings, QWidget* parent);

  std::string text() const;
  bool deletedOnly() const;

  void accept() override;

 private:
  SettingsStore& settings_;
  QLineEdit* text_ = nullptr;
  QCheckBox* wholeName_ = nullptr;
  QCheckBox* matchCase_ = nullptr;
  QCheckBox* deletedOnly_ = nullptr;
};

}  // namespace bravik::ui
