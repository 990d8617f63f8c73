/*
 * Finds whether a path lies on an ntfs-3g volume serving efs_raw, and writes encrypted files
 * there. Detection takes the nearest existing folder and the closest mount holding it in the mount
 * table, and requires a FUSE type. It then looks for efs_raw in the mount options or in the
 * command line of an ntfs-3g process naming that mount. EfsRawTarget writes raw data through a
 * WriteOnlyFile, then a padding trailer, and only after closing sets the $EFS attribute and checks
 * the result.
 */
#include "platform/EfsRawVolume.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ErrorMapping.h"

namespace bravik::platform {

namespace {

namespace fs = std::filesystem;

constexpr const char* kEfsInfo = "user.ntfs.efsinfo";
constexpr const char* kNtfsAttributes = "system.ntfs_attrib";
// The encrypted bit of the NTFS file attributes, read back after the $EFS attribute is set.
constexpr std::uint32_t kEncrypted = 0x4000;
// Bounds on what is read of /proc: processes looked at, bytes of a command line.
constexpr int kMaxProcesses = 100000;
constexpr std::size_t kMaxCommandLine = 65536;

std::string canonicalOr(const std::string& path) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  return ec ? path : resolved.string();
}

// The nearest existing folder of `path`, resolved.
fs::path existingBase(const std::string& path) {
  std::error_code ec;
  fs::path at = fs::absolute(path, ec);
  // Stops at the root, whose parent_path is itself; an absolute call that fails leaves an empty
  // path and an empty result.
  for (int depth = 0; depth < 4096 && !at.empty(); ++depth) {
    if (fs::exists(at, ec)) return fs::canonical(at, ec);
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  return {};
}

std::string unescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // The mount table writes space, tab, newline and backslash as a backslash and three octal
    // digits: "/mnt/my\040disk" becomes "/mnt/my disk".
    if (field[i] == '\\' && i + 3 < field.size() && field.substr(i + 1, 3).find_first_not_of("01234567") == std::string::npos) {
      out.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

bool listsEfsRaw(const std::string& options) {
  std::istringstream list(options);
  for (std::string option; std::getline(list, option, ',');)
    if (option == "efs_raw") return true;
  return false;
}

struct Mount {
  std::string source, target, type, options;
};

// The mount whose folder holds `base` most closely.
bool mountHolding(const fs::path& base, const std::string& mountTable, Mount& found) {
  std::ifstream in(mountTable);
  std::size_t best = 0;
  bool any = false;
  const std::string text = base.string();
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Mount m;
    if (!(fields >> m.source >> m.target >> m.type >> m.options)) continue;
    m.source = unescapeMountField(m.source);
    m.target = unescapeMountField(m.target);
    const bool holds = text == m.target || m.target == "/" ||
                       (text.rfind(m.target, 0) == 0 && text.size() > m.target.size() && text[m.target.size()] == '/');
    // A longer target replaces a shorter one, and an equal one read later replaces the earlier, so
    // the last mount stacked on a folder wins.
    if (!holds || (any && m.target.size() < best)) continue;
    best = m.target.size();
    found = m;
    any = true;
  }
  return any;
}

// Whether an ntfs-3g process serving `mount` was started with efs_raw.
bool servedWithEfsRaw(const Mount& mount, const std::string& processes) {
  std::error_code ec;
  int seen = 0;
  const std::string source = canonicalOr(mount.source), target = canonicalOr(mount.target);
  for (fs::directory_iterator it(processes, ec), end; !ec && it != end && seen < kMaxProcesses; it.increment(ec), ++seen) {
    const std::string name = it->path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(it->path() / "cmdline", std::ios::binary);
    std::string commandLine(kMaxCommandLine, '\0');
    in.read(commandLine.data(), static_cast<std::streamsize>(commandLine.size()));
    commandLine.resize(static_cast<std::size_t>(in.gcount()));
    std::vector<std::string> arguments;
    std::istringstream split(commandLine);
    for (std::string argument; std::getline(split, argument, '\0');) arguments.push_back(argument);
    if (arguments.empty()) continue;
    const std::string program = fs::path(arguments[0]).filename().string();
    // Matched on the file name of the first argument, so the program counts whatever path started
    // it.
    if (program.find("ntfs-3g") == std::string::npos && program.find("mount.ntfs") == std::string::npos) continue;
    bool efsRaw = false, names = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      const std::string& a = arguments[i];
      // Options may come as "-o list" or joined as "-olist".
      if (a == "-o" && i + 1 < arguments.size()) efsRaw = efsRaw || listsEfsRaw(arguments[i + 1]);
      else if (a.rfind("-o", 0) == 0) efsRaw = efsRaw || listsEfsRaw(a.substr(2));
      else if (a == mount.source || a == mount.target || canonicalOr(a) == source || canonicalOr(a) == target) names = true;
    }
    if (efsRaw && names) return true;
  }
  return false;
}

}  // namespace

bool onEfsRawVolume(const std::string& path, const std::string& mountTable, const std::string& processes) {
  const fs::path base = existingBase(path);
  if (base.empty()) return false;
  Mount mount;
  if (!mountHolding(base, mountTable, mount)) return false;
  if (mount.type != "fuseblk" && mount.type != "fuse" && mount.type.rfind("fuse.", 0) != 0) return false;
  return listsEfsRaw(mount.options) || servedWithEfsRaw(mount, processes);
}

ResultCode EfsRawTarget::create(const std::string& path) {
  path_ = path;
  // An encrypted file already there would refuse the new key data: the restored file replaces it.
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return lastError();
  return file_.create(path);
}

ResultCode EfsRawTarget::finish(std::uint32_t padding, const std::vector<std::uint8_t>& metadata) {
  // Low byte first; a padding of 300 gives 0x2C then 0x01, and only the low 16 bits are written.
  const char trailer[2] = {static_cast<char>(padding & 0xFF), static_cast<char>(padding >> 8)};
  if (const ResultCode written = file_.write(std::string_view(trailer, 2)); failed(written)) return written;
  // Closed first, so all data and the trailer are in the file before the attribute makes ntfs-3g
  // trim it by the padding.
  file_.close();
  if (setxattr(path_.c_str(), kEfsInfo, metadata.data(), metadata.size(), 0) != 0) return lastError();
  std::uint32_t attributes = 0;
  // A short read or a clear encrypted bit is reported as not supported; the file stays until the
  // caller discards it.
  if (getxattr(path_.c_str(), kNtfsAttributes, &attributes, sizeof attributes) != sizeof attributes ||
      (attributes & kEncrypted) == 0)
    return rc::WinNotSupported;
  return rc::Ok;
}

void EfsRawTarget::discard() {
  file_.close();
  if (!path_.empty()) unlink(path_.c_str());
}

}  // namespace bravik::platform
