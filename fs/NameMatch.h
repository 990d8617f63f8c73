#pragma once
// Whether a file or folder name matches what the user typed into the search or the filter.
//
// A pattern with "*" or "?" must match the whole name: "*" stands for any run of characters
// (also none), "?" for any one character, every other character for itself. A pattern without
// them must occur somewhere in the name, and an empty one matches nothing. Case is ignored
// unless asked for. Names are UTF-8; characters, case and letters follow the process's locale
// (the windowed program runs in the user's locale), and a byte that is not UTF-8 stands for
// itself.
#include <string_view>

namespace bravik {

bool hasWildcards(std::string_view pattern);

// The wildcard rule alone (the filter's mask uses it whatever the pattern holds).
bool matchWildcards(std::string_view name, std::string_view pattern, bool matchCase);

// The search rule. With `wholeWord`, an occurrence of a pattern without wildcards counts only
// when neither the character before it nor the one after it is a letter or a digit.
bool matchName(std::string_view name, std::string_view pattern, bool wholeWord, bool matchCase);

}  // namespace bravik
