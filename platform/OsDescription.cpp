/*
 * Joins os-release's PRETTY_NAME, or "Linux", with uname's system name, release and machine.
 */
#include "platform/OsDescription.h"

#include <sys/utsname.h>

#include <fstream>

namespace bravik::platform {

namespace {

// PRETTY_NAME's value, its quotes removed; empty when absent.
std::string prettyName(const std::string& osRelease) {
  std::ifstream in(osRelease);
  std::string line;
  // The first PRETTY_NAME line wins; reading stops after 1000 lines.
  for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    // 12 is the length of "PRETTY_NAME=".
    std::string value = line.substr(12);
    // Quotes are stripped only when the same kind opens and closes the value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

}  // namespace

std::string describeOperatingSystem(const std::string& osRelease) {
  std::string text = prettyName(osRelease);
  if (text.empty()) text = "Linux";
  utsname names{};
  // If uname fails, the parenthesised part is left off.
  if (uname(&names) == 0)
    text += std::string(" (") + names.sysname + " " + names.release + ", " + names.machine + ")";
  return text;
}

}  // namespace bravik::platform
