#include "platform/StateDirectory.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/HomeDirectory.h"

namespace bravik::platform {

namespace {

// Creates each missing folder of the absolute path `folder` in turn, so that every folder this
// creates gets the private mode rather than the umask's default.
void createFolders(const std::filesystem::path& folder) {
  std::filesystem::path partial;
  for (const std::filesystem::path& part : folder) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace

std::filesystem::path stateDirectory() {
  std::filesystem::path base;
  // XDG's base-directory rules ignore a relative XDG_STATE_HOME.
  if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
    base = xdg;
  else
    base = homeDirectory() / ".local" / "state";
  const std::filesystem::path folder = base / "Ternwick" / "Bravik";
  createFolders(folder);
  return folder;
}

}  // namespace bravik::platform
