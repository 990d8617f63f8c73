#include "fs/NameMatch.h"

#include <fnmatch.h>

#include <cwchar>
#include <cwctype>
#include <string>

namespace bravik {

namespace {

// Decodes `text` in the locale's multibyte encoding; a byte that does not start a character
// becomes a code in the surrogate range that no decoded character can take.
std::wstring decode(std::string_view text, bool lowerCase) {
  std::wstring wide;
  wide.reserve(text.size());
  std::mbstate_t state{};
  std::size_t at = 0;
  while (at < text.size()) {
    wchar_t character = 0;
    const std::size_t used = std::mbrtowc(&character, text.data() + at, text.size() - at, &state);
    if (used == 0 || used > text.size() - at) {  // a NUL, an invalid or a cut-off sequence
      character = static_cast<wchar_t>(0xDC00 | static_cast<unsigned char>(text[at]));
      state = std::mbstate_t{};
      at += 1;
    } else {
      at += used;
    }
    wide.push_back(lowerCase ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(character)))
                             : character);
  }
  return wide;
}

bool isWordCharacter(wchar_t character) {
  return std::iswalnum(static_cast<wint_t>(character)) != 0;
}

}  // namespace

bool hasWildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool matchWildcards(std::string_view name, std::string_view pattern, bool matchCase) {
  // fnmatch also knows bracket expressions and backslash escapes; both stand for themselves
  // here, so they are escaped.
  std::string escaped;
  escaped.reserve(pattern.size() * 2);
  for (const char character : pattern) {
    if (character == '[' || character == ']' || character == '\\') escaped.push_back('\\');
    escaped.push_back(character);
  }
  const std::string subject(name);
  return fnmatch(escaped.c_str(), subject.c_str(), matchCase ? 0 : FNM_CASEFOLD) == 0;
}

bool matchName(std::string_view name, std::string_view pattern, bool wholeWord, bool matchCase) {
  if (hasWildcards(pattern)) return matchWildcards(name, pattern, matchCase);
  if (pattern.empty()) return false;
  const std::wstring text = decode(name, !matchCase);
  const std::wstring wanted = decode(pattern, !matchCase);
  // Each turn starts one character after the previous occurrence, so the loop ends.
  for (std::size_t at = text.find(wanted); at != std::wstring::npos;
       at = text.find(wanted, at + 1)) {
    if (!wholeWord) return true;
    const std::size_t end = at + wanted.size();
    const bool freeBefore = at == 0 || !isWordCharacter(text[at - 1]);
    const bool freeAfter = end == text.size() || !isWordCharacter(text[end]);
    if (freeBefore && freeAfter) return true;
  }
  return false;
}

}  // namespace bravik
