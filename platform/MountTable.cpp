/*
 * Scans the mount table line by line and keeps entries whose source names the device, literally or
 * after both are resolved, with octal escapes decoded in source and mount point.
 */
#include "platform/MountTable.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bravik::platform {

namespace {

std::string canonical(const std::string& path) {
  std::error_code ec;
  const auto resolved = std::filesystem::canonical(path, ec);
  // A path that cannot be resolved, such as a device that does not exist, is compared as given.
  return ec ? path : resolved.string();
}

// The mount table escapes spaces and a few other bytes as \ooo.
std::string unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Needs three more characters after the backslash; "\040" becomes a space.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

}  // namespace

std::vector<MountEntry> mountsOf(const std::string& device, const std::string& mountTable) {
  std::vector<MountEntry> mounts;
  const std::string wanted = canonical(device);
  std::ifstream in(mountTable);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string source, target, type, options;
    if (!(fields >> source >> target >> type >> options)) continue;
    source = unescape(source);
    if (source != device && canonical(source) != wanted) continue;
    MountEntry entry;
    entry.device = source;
    entry.mountPoint = unescape(target);
    // The options field is comma-separated, so "rw" alone or as its first item marks a writable
    // mount.
    entry.readWrite = options == "rw" || options.rfind("rw,", 0) == 0;
    mounts.push_back(entry);
  }
  return mounts;
}

}  // namespace bravik::platform
