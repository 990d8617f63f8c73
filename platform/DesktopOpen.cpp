/*
 * Opens a link by spawning a desktop helper and waiting for it to exit, trying xdg-email before
 * xdg-open for mailto links.
 */
#include "platform/DesktopOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace bravik::platform {

namespace {

bool run(const char* helper, const std::string& link) {
  char* const argv[] = {const_cast<char*>(helper), const_cast<char*>(link.c_str()), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, helper, nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A helper that a signal killed, or that exited nonzero, counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool openWithDesktop(const std::string& link) {
  // A failing xdg-email falls back to xdg-open.
  if (link.rfind("mailto:", 0) == 0 && run("xdg-email", link)) return true;
  return run("xdg-open", link);
}

}  // namespace bravik::platform
