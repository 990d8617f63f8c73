#pragma once
// An edit that takes only the characters of a number: in decimal mode digits and one decimal
// point (with '+' and '-' when signs are allowed); in hexadecimal mode digits, 'a'-'f', 'A'-'F',
// 'h', 'H', '+' and '-'. Typed and pasted text alike is refused when it holds anything else.
#include <QLineEdit>

namespace bravik::ui {

class NumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  enum class Mode { Decimal, Hexadecimal };
  NumericEdit(Mode mode, bool signs, QWidget* parent = nullptr);
};

}  // namespace bravik::ui
