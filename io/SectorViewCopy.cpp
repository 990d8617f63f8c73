/*
 * Renders a selection for the clipboard through a callback that reads one byte. copyAsCharacters
 * stops at the first unreadable byte. copyAsHexDump writes a heading and a dash line, then one
 * line per 16 bytes with an offset sized by hexDigitCount, two-digit cells and a character column.
 */
#include "io/SectorViewCopy.h"

#include "io/SectorViewLayout.h"

namespace bravik {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void appendHex(std::string& out, std::uint64_t value, std::uint32_t digits) {
  // Writes the most significant digit first: value 0x1F with 4 digits gives "001F".
  for (std::uint32_t i = digits; i-- > 0;) out += kHexDigits[(value >> (4 * i)) & 0xF];
}

}  // namespace

std::string copyAsCharacters(std::uint64_t start, std::uint64_t count, const SectorByteReader& read) {
  std::string out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::optional<std::uint8_t> byte = read(start + i);
    if (!byte) break;
    out += static_cast<char>(*byte);
  }
  return out;
}

std::string copyAsHexDump(std::uint64_t start, std::uint64_t count, const SectorByteReader& read) {
  // The offset width follows the end of the selection, so every line has the same width: start
  // 0xFF0 with count 0x20 ends at 0x1010, which gives 4 digits.
  const std::uint32_t digits = hexDigitCount(start + count, 2);
  // The lead is digits + 3 wide to match the offset and the ":  " that follows it, so the
  // heading's labels stand over the cells.
  const std::string lead(digits + 3, ' ');
  std::string out = lead;
  for (std::uint32_t i = 0; i < 16; ++i) {
    out += '0';
    out += kHexDigits[i];
    out += ' ';
  }
  out += "      ASCII      \r\n";
  out += lead + std::string(47, '-') + "  " + std::string(16, '-') + "\r\n";
  // Each line holds digits + 3 for the offset and ":  ", 48 for 16 three-character cells, 1 blank,
  // 16 characters and 2 for CR LF, which makes digits + 70.
  const std::size_t lineLength = digits + 70;
  out.reserve(out.size() + static_cast<std::size_t>((count + 15) / 16) * lineLength);
  for (std::uint64_t line = 0; line < count; line += 16) {
    appendHex(out, start + line, digits);
    out += ":  ";
    std::string characters(16, ' ');
    for (std::uint32_t i = 0; i < 16; ++i) {
      std::optional<std::uint8_t> byte;
      if (line + i < count) byte = read(start + line + i);
      if (byte) {
        appendHex(out, *byte, 2);
        // Bytes below 32 show as '.', and every other byte, including those above 127, is copied
        // as it is.
        characters[i] = *byte < 32 ? '.' : static_cast<char>(*byte);
      } else {
        out += "  ";
      }
      out += ' ';
    }
    out += ' ';
    out += characters;
    out += "\r\n";
  }
  return out;
}

}  // namespace bravik
