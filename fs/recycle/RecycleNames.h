#pragma once
// Names inside the recycle bins: the former name a bin's index keeps for an entry, the names the
// bin gives its entries, and the case-blind comparison the bins' names are matched with.
#include <cstdint>
#include <string>
#include <string_view>

namespace bravik::recycle {

// Equal when they differ at most in the case of ASCII letters (bin folders, "INFO2", the names
// "Dc7.txt" and "$RABC123.doc" are all ASCII).
bool sameName(std::string_view a, std::string_view b);
bool startsWithName(std::string_view text, std::string_view prefix);

// The name after the last "\" or "/" of a former path ("C:\docs\a.txt" -> "a.txt"). Empty when
// the path holds at most 3 characters, has no separator, or ends with one.
std::string formerName(std::string_view path);

// The names an INFO2 bin gives entry `number` of drive letter `letter`: "Dc7" for a folder (and
// for a file without extension), "Dc7.txt" for a file of the former name "a.txt".
std::string binFolderName(char letter, std::uint32_t number);
std::string binFileName(char letter, std::uint32_t number, std::string_view formerName);

}  // namespace bravik::recycle
