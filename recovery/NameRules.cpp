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

}  // namespace bravik
