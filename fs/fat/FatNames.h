#pragma once
// Text conversions for names found in FAT directories. The model keeps UTF-8: long names are
// UTF-16 on disk, short names are in the OEM code page (taken as code page 437). Nothing is
// dropped: a unit that is not valid UTF-16 becomes U+FFFD.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bravik {

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, std::uint32_t codePoint);

// UTF-16 units to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(const char16_t* units, std::size_t count);

// Bytes of code page 437 to UTF-8 (bytes below 0x80 are ASCII).
std::string oemToUtf8(const std::uint8_t* bytes, std::size_t count);

// The checksum that long-name entries carry of the 11 bytes of their short name.
std::uint8_t shortNameChecksum(const std::uint8_t* name11);

}  // namespace bravik
