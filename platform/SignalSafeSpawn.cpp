/*
 * Forks without fork handlers, execs in the child, and waits, retrying whenever a signal
 * interrupts waitpid.
 */
#include "platform/SignalSafeSpawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace bravik::platform {

int runAndWaitFromSignal(const char* program, char* const* argv) {
  const pid_t child = _Fork();
  if (child < 0) return -1;
  if (child == 0) {
    execve(program, argv, environ);
    // Reached only when execve fails; _exit skips exit handlers and stdio buffers, and the caller
    // then sees 127, not -1.
    _exit(127);
  }
  int status = 0;
  for (;;) {
    if (waitpid(child, &status, 0) == child) break;
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const char* ownProgramPath() {
  static char path[4096];
  static bool read = false;
  if (!read) {
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    read = true;
  }
  return path;
}

}  // namespace bravik::platform
