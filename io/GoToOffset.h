#pragma once
// The go-to field of a sector viewer: a decimal number, or a hexadecimal one when the text holds
// a lower-case 'h' anywhere ("10h"); a leading '+' or '-' moves relative to the caret. Reading
// stops at the first character that is not a digit of the base; a value too large for 64 bits
// reads as all ones.
#include <cstdint>
#include <optional>
#include <string_view>

namespace bravik {

// The byte to go to for `text` with the caret at `caret` in a source of `totalSize` bytes (not
// 0): past the end gives the last byte, a value with the top bit set gives 0. Nothing for an
// empty text.
std::optional<std::uint64_t> goToOffset(std::string_view text, std::uint64_t caret, std::uint64_t totalSize);

}  // namespace bravik
