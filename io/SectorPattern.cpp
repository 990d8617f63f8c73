/*
 * Builds SectorPattern values from the search box's input and holds the byte helpers the search
 * uses. hexPairsText and isHexPairsText format and check hexadecimal input. hexPattern and
 * textPattern produce the bytes to search for, lowered with lowerAsciiInPlace when case does not
 * matter. For UTF-16 text whose case does not matter, the typed code units are also kept, so that
 * candidateStands can confirm each match found among the lowered bytes.
 */
#include "io/SectorPattern.h"

#include "base/Utf16Text.h"

namespace bravik {

namespace {

// Returns the value 0-15 of a hexadecimal digit in either case, and -1 for any other character,
// which the callers treat as a separator.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string hexPairsText(std::string_view text) {
  std::string out;
  std::size_t digits = 0;
  for (const char c : text) {
    if (hexValue(c) < 0) continue;
    // Puts a blank before every digit that follows an even, nonzero count of digits, so "0A1b3"
    // gives "0A 1b 3".
    if (digits > 0 && digits % 2 == 0) out += ' ';
    out += c;
    ++digits;
  }
  return out;
}

bool isHexPairsText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Positions 2, 5, 8 and so on must be blanks, and all others must be digits. A trailing single
    // digit ("0A 1") passes, and empty text is true.
    if (i % 3 == 2 ? text[i] != ' ' : hexValue(text[i]) < 0) return false;
  }
  return true;
}

SectorPattern hexPattern(std::string_view text) {
  SectorPattern pattern;
  for (std::size_t i = 0; i < text.size();) {
    if (hexValue(text[i]) < 0) {
      ++i;
      continue;
    }
    std::uint8_t low = 0;
    // Shifting in four bits per digit keeps only the low byte: "1234" goes 0x01, 0x12, 0x23, 0x34.
    for (; i < text.size() && hexValue(text[i]) >= 0; ++i)
      low = static_cast<std::uint8_t>((low << 4) | hexValue(text[i]));
    pattern.bytes.push_back(low);
  }
  return pattern;
}

SectorPattern textPattern(std::string_view text, bool matchCase, bool utf16) {
  SectorPattern pattern;
  pattern.ignoreCase = !matchCase;
  if (utf16) {
    for (const char16_t unit : utf8ToUtf16(std::string(text))) {
      // Low byte first, which is UTF-16LE: "A" becomes 0x41 0x00.
      pattern.bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      pattern.bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    // The units are copied before the lowering below, so they keep the case as typed.
    if (pattern.ignoreCase) pattern.units = pattern.bytes;
  } else {
    pattern.bytes.assign(text.begin(), text.end());
  }
  if (pattern.ignoreCase) lowerAsciiInPlace(pattern.bytes.data(), pattern.bytes.size());
  return pattern;
}

bool candidateStands(const SectorPattern& pattern, const std::uint8_t* original) {
  const std::vector<std::uint8_t>& units = pattern.units;
  for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
    // The high byte must match exactly. Only when it is 0 are both low bytes lowered, so typed 'a'
    // (0x61 0x00) accepts found 0x41 0x00.
    if (original[i + 1] != units[i + 1]) return false;
    std::uint8_t typed = units[i], found = original[i];
    if (units[i + 1] == 0) {
      lowerAsciiInPlace(&typed, 1);
      lowerAsciiInPlace(&found, 1);
    }
    if (found != typed) return false;
  }
  return true;
}

void lowerAsciiInPlace(std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i)
    data[i] = static_cast<std::uint8_t>(data[i] + (static_cast<std::uint8_t>(data[i] - 'A') < 26 ? 32 : 0));
}

}  // namespace bravik
