/*
 * Converts between UTF-16 and UTF-8, and compares on-disk UTF-16LE names without converting them.
 * Both UTF-16 readers, one over raw little-endian bytes and one over char16_t units, run the same
 * convert loop and differ only in how a unit is fetched. Every code point is written by
 * appendUtf8. utf8ToUtf16 decodes byte sequences itself and splits code points above U+FFFF into
 * pairs. Malformed input in either direction gives U+FFFD rather than an error.
 */
#include "base/Utf16Text.h"

#include "base/Endian.h"

namespace bravik {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHigh(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code points of `count` units read by `unitAt`, pairs joined, lone surrogates replaced.
template <typename UnitAt>
std::string convert(std::size_t count, UnitAt unitAt) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const char32_t u = unitAt(i);
    // A high unit counts as a pair only when a low unit follows within count. For example, D83D
    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the extra increment skips the low
    // unit.
    if (isHigh(u) && i + 1 < count && isLow(unitAt(i + 1))) {
      appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unitAt(i + 1) - 0xDC00));
      ++i;
    } else if (isHigh(u) || isLow(u)) {
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace

void appendUtf8(std::string& out, std::uint32_t c) {
  // The length is chosen by range. For example, U+00E9 becomes 0xC3 0xA9, and any value from
  // 0x10000 up takes four bytes.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string utf16LeToUtf8(const std::uint8_t* bytes, std::size_t units) {
  return convert(units, [bytes](std::size_t i) { return static_cast<char32_t>(le16(bytes + 2 * i)); });
}

std::string utf16ToUtf8(const char16_t* units, std::size_t count) {
  return convert(count, [units](std::size_t i) { return static_cast<char32_t>(units[i]); });
}

std::string utf16ToUtf8(const std::u16string& units) { return utf16ToUtf8(units.data(), units.size()); }

std::u16string utf8ToUtf16(const std::string& text) {
  std::u16string out;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    char32_t c = s[i];
    std::size_t extra = 0;
    if (c >= 0xF0 && c <= 0xF4) {
      c &= 0x07;
      extra = 3;
    } else if (c >= 0xE0 && c <= 0xEF) {
      c &= 0x0F;
      extra = 2;
    } else if (c >= 0xC2 && c <= 0xDF) {
      c &= 0x1F;
      extra = 1;
    } else if (c >= 0x80) {
      out += static_cast<char16_t>(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= extra && i + j < n && (s[i + j] & 0xC0) == 0x80; ++j) c = (c << 6) | (s[i + j] & 0x3F);
    // j <= extra means a continuation byte was missing. Advancing by j then skips the lead byte
    // and the continuation bytes already read, so for E2 82 at the end one U+FFFD replaces both.
    if (j <= extra || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
      out += static_cast<char16_t>(kReplacement);
      i += j;
      continue;
    }
    i += j;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

bool sameUtf16(const std::uint8_t* bytes, std::size_t units, const std::u16string& name) {
  // Units are compared exactly as stored, with no case folding, so the same name in another case
  // does not match.
  if (units != name.size()) return false;
  for (std::size_t i = 0; i < units; ++i)
    if (le16(bytes + 2 * i) != name[i]) return false;
  return true;
}

}  // namespace bravik
