#pragma once
// Text conversions for names found in FAT directories. The model keeps UTF-8: long names are
// UTF-16 on disk (converted by fs/Utf16Text.h), short names are in the OEM code page (taken as
// code page 437).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Utf16Text.h"

namespace bravik {

// Bytes of code page 437 to UTF-8 (bytes below 0x80 are ASCII).
std::string oemToUtf8(const std::uint8_t* bytes, std::size_t count);

// The checksum that long-name entries carry of the 11 bytes of their short name.
std::uint8_t shortNameChecksum(const std::uint8_t* name11);

}  // namespace bravik
