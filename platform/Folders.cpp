/*
 * Thin wrappers over POSIX and std::filesystem calls; none throws, since each failure becomes a
 * Windows error number, false, an empty string or nothing.
 */
#include "platform/Folders.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "platform/ErrorMapping.h"

namespace bravik::platform {

bool pathExists(const std::string& path) {
  struct stat info;
  // lstat, not stat, so a dangling link still counts as taken.
  return ::lstat(path.c_str(), &info) == 0;
}

ResultCode createFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? rc::Ok : lastError();
}

void removeTree(const std::string& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
}

std::string absolutePath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Any error gives the same empty result as an empty path.
  if (error) return {};
  return absolute.lexically_normal().string();
}

}  // namespace bravik::platform
