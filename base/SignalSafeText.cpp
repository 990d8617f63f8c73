/*
 * Appends characters, strings and hexadecimal or decimal numbers to a caller-owned buffer, keeping
 * it terminated after each append and dropping whatever does not fit. Numbers are built backwards
 * in a small stack array, then added front to back through add(char), so the capacity check lives
 * in one place.
 */
#include "base/SignalSafeText.h"

namespace bravik {

SignalSafeText::SignalSafeText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
  // With zero capacity nothing is ever written, not even a terminator.
  if (capacity_ != 0) buffer_[0] = '\0';
}

void SignalSafeText::clear() {
  size_ = 0;
  if (capacity_ != 0) buffer_[0] = '\0';
}

SignalSafeText& SignalSafeText::add(char ch) {
  // One byte stays reserved for the terminator: a capacity of 4 holds at most 3 characters.
  if (size_ + 1 < capacity_) {
    buffer_[size_++] = ch;
    buffer_[size_] = '\0';
  }
  return *this;
}

SignalSafeText& SignalSafeText::add(const char* text) {
  if (text == nullptr) return *this;
  for (; *text != '\0' && size_ + 1 < capacity_; ++text) add(*text);
  return *this;
}

SignalSafeText& SignalSafeText::hex(std::uint64_t value, unsigned digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  char reversed[16];
  unsigned count = 0;
  // The do-loop emits at least one digit, so 0 gives "0"; 16 digits hold any 64-bit value.
  do {
    reversed[count++] = kDigits[value & 0xF];
    value >>= 4;
  } while (value != 0 && count < sizeof reversed);
  // Zero padding: hex(0xAB, 4) adds two zeros, then "AB", giving "00AB"; padding beyond 16 digits
  // is capped.
  for (unsigned pad = count; pad < digits && pad < sizeof reversed; ++pad) add('0');
  while (count != 0) add(reversed[--count]);
  return *this;
}

SignalSafeText& SignalSafeText::decimal(std::uint64_t value) {
  // 20 digits hold the largest 64-bit value, 18446744073709551615.
  char reversed[20];
  unsigned count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < sizeof reversed);
  while (count != 0) add(reversed[--count]);
  return *this;
}

}  // namespace bravik
