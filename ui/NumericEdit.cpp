/*
 * Restricts a line edit to the characters of a number through a validator the edit owns. The
 * validator checks the whole text each time, so any string holding one foreign character is
 * refused whole.
 */
#include "ui/NumericEdit.h"

#include <QValidator>

namespace bravik::ui {

namespace {

class NumericValidator : public QValidator {
 public:
  NumericValidator(NumericEdit::Mode mode, bool signs, QObject* parent)
      : QValidator(parent), mode_(mode), signs_(signs) {}

  // Only the set of characters is checked, not their order: "1-2" passes in decimal mode with
  // signs, and hexadecimal mode takes '+' and '-' whatever signs_ says but refuses '.'. Returns
  // only Acceptable or Invalid, never Intermediate.
  State validate(QString& input, int&) const override {
    int points = 0;
    for (const QChar c : input) {
      const char16_t u = c.unicode();
      const bool digit = u >= '0' && u <= '9';
      const bool sign = u == '+' || u == '-';
      if (mode_ == NumericEdit::Mode::Hexadecimal) {
        const bool hex = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F') || u == 'h' || u == 'H';
        if (!digit && !hex && !sign) return Invalid;
      } else if (u == '.') {
        // A second decimal point fails the whole text, e.g. "1.2.3".
        if (++points > 1) return Invalid;
      } else if (!digit && !(sign && signs_)) {
        return Invalid;
      }
    }
    return Acceptable;
  }

 private:
  NumericEdit::Mode mode_;
  bool signs_;
};

}  // namespace

NumericEdit::NumericEdit(Mode mode, bool signs, QWidget* parent) : QLineEdit(parent) {
  setValidator(new NumericValidator(mode, signs, this));
}

}  // namespace bravik::ui
