#pragma once
// The encoding of a text file, guessed from its first bytes: a byte-order mark (UTF-8, UTF-16
// little or big endian), else UTF-8 when the bytes are valid UTF-8, else the 8-bit fallback
// (Latin-1, where every byte is a character).
#include <QByteArray>
#include <QStringConverter>

namespace peekplug {

struct TextEncoding {
  QStringConverter::Encoding encoding;
  int bomLength;  // bytes of the byte-order mark to skip
};

// `head`: the file's first bytes; a UTF-8 sequence cut at its end does not count against UTF-8.
TextEncoding guessEncoding(const QByteArray& head);

}  // namespace peekplug
