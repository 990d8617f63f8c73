#pragma once
// Names as NTFS, FAT long names and HFS+ store them: UTF-16 code units, converted to UTF-8 for
// the model; a unit that is not part of a valid pair becomes U+FFFD, so no character is ever
// dropped and two damaged names stay as long as they were.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bravik {

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, std::uint32_t codePoint);
// `units` UTF-16LE code units at `bytes` (unaligned, as inside on-disk records).
std::string utf16LeToUtf8(const std::uint8_t* bytes, std::size_t units);
std::string utf16ToUtf8(const char16_t* units, std::size_t count);
std::string utf16ToUtf8(const std::u16string& units);
// The UTF-16 units of a UTF-8 text (invalid bytes become U+FFFD), for names given by the user.
std::u16string utf8ToUtf16(const std::string& text);
// True when the `units` UTF-16LE units at `bytes` equal `name` exactly.
bool sameUtf16(const std::uint8_t* bytes, std::size_t units, const std::u16string& name);

}  // namespace bravik
