#pragma once
// Which names the recovery writer may write as they stand. Invalid characters are the control
// characters 0x00 to 0x1F, the double quote and * + , / : ; < = > ? [ \ ] |; bytes of
// multi-byte UTF-8 characters are never invalid, so such characters pass whole.
//
// Only some of them would actually break a Linux path: "/" splits it, the control characters
// make names nobody can type, and "?" marks the lost first character of a deleted name. Names
// holding one of those, and the names "." and "..", which would leave their folder, are
// repaired; the other invalid characters are written as found.
#include <cstddef>
#include <string>
#include <string_view>

namespace bravik {

bool isInvalidNameChar(char c);
// Replaces every invalid character of `name` with `replacement`.
void replaceInvalidChars(std::string& name, char replacement);
// "." or "..".
bool isDotName(std::string_view name);
// True when `name` must be repaired before it can be a file or folder name.
bool needsRepair(std::string_view name);
// `name` with every invalid character replaced by `replacement`; a dot name also has its dots
// replaced, so the result never leaves its folder. An invalid replacement or "." counts as "_".
std::string repairedName(std::string_view name, char replacement);
// A name the name-repair prompt accepts: not empty, no invalid character, not a dot name.
bool isValidNewName(std::string_view name);
// `name` cut to at most `longest` bytes (at least 1) at a UTF-8 character boundary, keeping its
// extension (the part from the last ".", when that is at most kLongestKeptExtension bytes and
// something is left before it); unchanged when it fits.
inline constexpr std::size_t kLongestKeptExtension = 16;
std::string shortenedName(std::string_view name, std::size_t longest);

}  // namespace bravik
