/*
 * Turns the go-to text into a byte offset. Leading blanks are skipped, and an 'h' anywhere picks
 * base 16. All leading signs are stripped, but only the first one counts. Digits are read up to
 * the first non-digit, and the result is clamped to the source.
 */
#include "io/GoToOffset.h"

namespace bravik {

namespace {

int digitValue(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  // A letter beyond the base, such as 'a' in decimal, is not a digit and ends the number.
  return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

std::uint64_t readNumber(std::string_view text, unsigned base) {
  std::uint64_t value = 0;
  for (const char c : text) {
    const int digit = digitValue(c, base);
    if (digit < 0) break;
    // value * base + digit fits only while value <= (UINT64_MAX - digit) / base. Otherwise the
    // whole number saturates at UINT64_MAX.
    if (value > (UINT64_MAX - static_cast<unsigned>(digit)) / base) return UINT64_MAX;
    value = value * base + static_cast<unsigned>(digit);
  }
  return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::optional<std::uint64_t> goToOffset(std::string_view text, std::uint64_t caret, std::uint64_t totalSize) {
  if (text.empty()) return std::nullopt;
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  // Only a lower-case 'h' switches the base, wherever it appears, so both "10h" and "h10" read as
  // hexadecimal.
  const unsigned base = text.find('h') != std::string_view::npos ? 16 : 10;
  const char sign = !text.empty() && (text.front() == '+' || text.front() == '-') ? text.front() : 0;
  while (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  const std::uint64_t value = readNumber(text, base);
  std::uint64_t target = value;
  if (sign == '+') target = caret + value;
  // Moving back past the start stops at 0: "-20" with the caret at 5 gives 0.
  if (sign == '-') target = value > caret ? 0 : caret - value;
  // A number that saturated to all ones lands here and gives 0.
  if (target >> 63) return 0;
  // A source of 0 bytes gives 0 rather than nothing.
  if (totalSize == 0) return 0;
  return target >= totalSize ? totalSize - 1 : target;
}

}  // namespace bravik
