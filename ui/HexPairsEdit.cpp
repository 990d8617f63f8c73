/*
 * Each textChanged runs reformat. Text that isHexPairsText rejects is rewritten by hexPairsText,
 * and the cursor is placed after the same digit. setBytes writes lower-case pairs, each followed
 * by a blank.
 */
#include "ui/HexPairsEdit.h"

#include <QSignalBlocker>

#include <cctype>

#include "io/SectorPattern.h"

namespace bravik::ui {

HexPairsEdit::HexPairsEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &HexPairsEdit::reformat);
}

void HexPairsEdit::setBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  QString text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += QChar(kDigits[b >> 4]);
    text += QChar(kDigits[b & 0xF]);
    text += QChar(' ');
  }
  setText(text);
}

void HexPairsEdit::reformat() {
  const std::string current = text().toStdString();
  if (isHexPairsText(current)) return;
  // Digits before the cursor, so that it stays after the same digit.
  int digitsBefore = 0;
  const QString shown = text();
  for (int i = 0; i < cursorPosition() && i < shown.size(); ++i)
    if (std::isxdigit(static_cast<unsigned char>(shown[i].toLatin1()))) ++digitsBefore;
  const QString rewritten = QString::fromStdString(hexPairsText(current));
  {
    // Blocking signals stops setText from running reformat again, and listeners see no textChanged
    // for the rewrite.
    const QSignalBlocker quiet(this);
    setText(rewritten);
  }
  // Each pair takes three characters ("ab "), so n digits end at n + (n-1)/2: 3 digits in "ab c"
  // give 4, and 4 digits in "ab cd" give 5.
  setCursorPosition(digitsBefore == 0 ? 0 : digitsBefore + (digitsBefore - 1) / 2);
}

}  // namespace bravik::ui
