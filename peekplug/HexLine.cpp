/*
 * Builds one hex-dump line: a ten-digit upper-case offset, sixteen two-digit byte cells with an
 * extra space after the eighth, then the characters column.
 */
#include "peekplug/HexLine.h"

namespace peekplug {

QString hexLine(std::uint64_t offset, const unsigned char* bytes, int count, int available) {
  static const char digits[] = "0123456789ABCDEF";
  // The offset is zero-padded to ten hexadecimal digits, then upper-cased: offset 0x1f0 becomes
  // 00000001F0.
  QString line = QStringLiteral("%1  ").arg(offset, 10, 16, QChar(u'0')).toUpper();
  QString text;
  for (int i = 0; i < kHexBytesPerLine; ++i) {
    if (i < count) {
      line += QLatin1Char(digits[bytes[i] >> 4]);
      line += QLatin1Char(digits[bytes[i] & 15]);
      text += (bytes[i] >= 0x20 && bytes[i] < 0x7F) ? QChar(static_cast<char16_t>(bytes[i])) : QChar(u'.');
    } else {
      line += i < available ? QStringLiteral("??") : QStringLiteral("  ");
      text += i < available ? QChar(u'?') : QChar(u' ');
    }
    line += i == 7 ? QStringLiteral("  ") : QStringLiteral(" ");
  }
  return line + QStringLiteral(" ") + text;
}

}  // namespace peekplug
