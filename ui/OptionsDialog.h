#pragma once
// The options dialog (caption TextId::Options): one page of six check boxes over the SettingsStore. OK
// stores all six; the five persistent settings are saved at once, the sixth is the run-time
// permission to preview office documents without asking, shown inverted as "ask first".
//
//   1064 bShowMountPointPrompt        1063 bShowRecoveryProbability
//   1117 bShowAskSaveRecoverySession  1119 not bFullExtAnalyzing
//   1138 bPreviewUnknownAsText        1139 not officePreviewAllowed
#include <QDialog>

namespace bravik {
class SettingsStore;
}

namespace bravik::ui {

class OptionsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit OptionsDialog(SettingsStore& settings, QWidget* parent = nullptr);

  void accept() override;

 private:
  void addBox(const char* id, const QString& text, bool checked);

  SettingsStore& settings_;
  QWidget* page_;
};

}  // namespace bravik::ui
