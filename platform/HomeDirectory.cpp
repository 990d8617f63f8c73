/*
 * Resolves the home folder and substitutes it for a leading tilde.
 */
#include "platform/HomeDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace bravik::platform {

std::filesystem::path homeDirectory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string expandHome(const std::string& path) {
  // "~user/x" and paths without a leading "~" come back unchanged.
  if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/')) return path;
  std::string home = homeDirectory().string();
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  // With home "/", "~/x" becomes "/x" rather than "//x", and "~" alone becomes "/".
  if (home == "/" && path.size() > 1) return path.substr(1);
  return home + path.substr(1);
}

}  // namespace bravik::platform
