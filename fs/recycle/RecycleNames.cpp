/*
 * Builds and compares the names used inside recycle bins, folding only ASCII letters, so that all
 * other bytes of UTF-8 names must match exactly.
 */
#include "fs/recycle/RecycleNames.h"

namespace bravik::recycle {

namespace {

char foldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

bool startsWithName(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameName(text.substr(0, prefix.size()), prefix);
}

std::string formerName(std::string_view path) {
  if (path.size() <= 3) return {};
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == std::string_view::npos || separator + 1 >= path.size()) return {};
  return std::string(path.substr(separator + 1));
}

std::string binFolderName(char letter, std::uint32_t number) {
  // The number is written in decimal without padding: letter 'c' and number 7 give "Dc7".
  return std::string("D") + letter + std::to_string(number);
}

std::string binFileName(char letter, std::uint32_t number, std::string_view name) {
  std::string bin = binFolderName(letter, number);
  const std::size_t dot = name.rfind('.');
  // With no dot, or a dot as the last character, no extension is added, so "a." gives "Dc7" like a
  // folder; a leading dot gives an extension, so ".cfg" yields "Dc7.cfg".
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    bin += '.';
    bin += name.substr(dot + 1);
  }
  return bin;
}

}  // namespace bravik::recycle
