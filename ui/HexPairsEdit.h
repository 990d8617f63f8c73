#pragma once
// An edit that keeps its text as pairs of hexadecimal digits separated by single blanks: after
// every change that leaves another form, the digits are kept, everything else dropped, and the
// cursor stays after the same digit.
#include <QLineEdit>

#include <string>

namespace bravik::ui {

class HexPairsEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit HexPairsEdit(QWidget* parent = nullptr);
  // Shows `bytes` as "%02x " each.
  void setBytes(const std::string& bytes);

 private:
  void reformat();
};

}  // namespace bravik::ui
