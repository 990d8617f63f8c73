#pragma once
// The two clipboard forms of a sector viewer's selection: the bytes themselves (up to the first
// unreadable one) and a hexadecimal dump with a column heading, lines ending in CR LF.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bravik {

// Reads one byte of the source; nothing when it is unreadable.
using SectorByteReader = std::function<std::optional<std::uint8_t>(std::uint64_t)>;

std::string copyAsCharacters(std::uint64_t start, std::uint64_t count, const SectorByteReader& read);

// Lines of E + 70 characters (E: hexadecimal digits of start + count, at least 2): a heading, a
// dash line, then 16 bytes per line from `start` with the line's offset, two-digit cells and the
// characters ('.' below 32); unreadable bytes and cells past the selection stay blank.
std::string copyAsHexDump(std::uint64_t start, std::uint64_t count, const SectorByteReader& read);

}  // namespace bravik
