#pragma once
// The about dialog: on white, the program's name and build date (1008: TextId::AboutProgram
// followed by the date of this build) and the web address of TextId::WebAddress (1009) as an
// underlined link that opens in the desktop's browser.
#include <QDialog>

namespace bravik::ui {

class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDialog(QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* web_;
};

}  // namespace bravik::ui
