#include "recovery/NameRules.h"

#include <cstring>

namespace bravik {

bool isInvalidNameChar(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 0x20) return true;
  return byte != 0 && std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

void replaceInvalidChars(std::string& name, char replacement) {
  for (char& c : name) {
    if (isInvalidNameChar(c)) c = replacement;
  }
}

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

bool needsRepair(std::string_view name) {
  if (isDotName(name)) return true;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '?' || c == '/' || c == '\\') return true;
  }
  return false;
}

std::string repairedName(std::string_view name, char replacement) {
  // A replacement that is itself invalid, or a dot, could not make the name safe.
  if (isInvalidNameChar(replacement) || replacement == '.') replacement = '_';
  std::string result(name);
  if (isDotName(result)) {
    result.assign(result.size(), replacement);
  } else {
    replaceInvalidChars(result, replacement);
  }
  return result;
}

bool isValidNewName(std::string_view name) {
  if (name.empty() || isDotName(name)) return false;
  for (const char c : name) {
    if (isInvalidNameChar(c)) return false;
  }
  return true;
}

std::string shortenedName(std::string_view name, std::size_t longest) {
  if (name.size() <= longest || longest == 0) return std::string(name);
  std::string_view extension;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && name.size() - dot <= kLongestKeptExtension &&
      name.size() - dot < longest) {
    extension = name.substr(dot);
  }
  std::size_t cut = longest - extension.size();
  // A cut inside a multi-byte character moves back to its first byte (continuation bytes are
  // 10xxxxxx); at most 3 steps for valid UTF-8, and never past the start for any bytes.
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  // Bytes that are no UTF-8 at all are cut where they must be rather than left with no name.
  if (cut == 0 && extension.empty()) cut = longest;
  std::string result(name.substr(0, cut));
  result += extension;
  return result;
}

}  // namespace bravik
