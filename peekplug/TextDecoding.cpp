#include "peekplug/TextDecoding.h"

namespace peekplug {

namespace {

// Valid UTF-8 up to the end, allowing the last sequence to be cut off there.
bool validUtf8(const QByteArray& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype n = bytes.size();
  qsizetype i = 0;
  while (i < n) {
    const unsigned char c = p[i];
    int follow = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c >= 0xC2 && c <= 0xDF) follow = 1;
    else if (c >= 0xE0 && c <= 0xEF) follow = 2;
    else if (c >= 0xF0 && c <= 0xF4) follow = 3;
    else return false;
    for (int k = 1; k <= follow; ++k) {
      if (i + k >= n) return true;  // cut at the end of what was read
      if ((p[i + k] & 0xC0) != 0x80) return false;
    }
    i += follow + 1;
  }
  return true;
}

}  // namespace

TextEncoding guessEncoding(const QByteArray& head) {
  if (head.startsWith("\xEF\xBB\xBF")) return {QStringConverter::Utf8, 3};
  if (head.startsWith("\xFF\xFE")) return {QStringConverter::Utf16LE, 2};
  if (head.startsWith("\xFE\xFF")) return {QStringConverter::Utf16BE, 2};
  if (validUtf8(head)) return {QStringConverter::Utf8, 0};
  return {QStringConverter::Latin1, 0};
}

}  // namespace peekplug
