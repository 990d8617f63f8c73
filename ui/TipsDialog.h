#pragma once
// The tips dialog: shows the tips of "tips.txt" beside the program one at a time, continuing
// where the last showing stopped (dwTipFilePos, stored when the dialog goes away). Button 1010
// shows the next tip; check box 1011 is bShowTips, stored on OK. Without the file, or when it
// holds no tip, the text is TextId::NoTips; a file that cannot be positioned is reported
// with TextId::TipsUnreadable.
#include <QDialog>

#include <string>

#include "app/TipFile.h"

class QCheckBox;
class QLabel;

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class TipsDialog : public QDialog {
  Q_OBJECT

 public:
  // `programDirectory` is where "tips.txt" is looked for (ApplicationContext::programDirectory).
  TipsDialog(SettingsStore& settings, const std::string& programDirectory,
             QWidget* parent = nullptr);
  ~TipsDialog() override;

  void accept() override;
  // Shows the next tip.
  void nextTip();

 private:
  void reportSeekFailure();

  SettingsStore& settings_;
  TipFile file_;
  QLabel* text_;
  QCheckBox* showAtStart_;
};

}  // namespace bravik::ui
