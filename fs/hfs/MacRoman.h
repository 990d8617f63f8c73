#pragma once
// Names of classic HFS volumes are in the Mac OS Roman character set: bytes below 0x80 are
// ASCII, the upper half maps to the Unicode characters of the published table.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bravik::hfs {

std::string macRomanToUtf8(const std::uint8_t* bytes, std::size_t count);

}  // namespace bravik::hfs
