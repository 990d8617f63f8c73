#pragma once
// Whether a text is well-formed UTF-8 in the sense the fuzz targets check their outputs: every
// sequence complete, with a lead byte for at most `longest` bytes and continuation bytes after it.
#include <cstddef>
#include <string_view>

namespace bravik::test {

inline bool wellFormedUtf8(std::string_view text, std::size_t longest) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || length > longest || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

}  // namespace bravik::test
