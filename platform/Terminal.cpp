/*
 * Reads one key by turning off canonical input and echo for a single read, then restoring the
 * saved terminal settings.
 */
#include "platform/Terminal.h"

#include <termios.h>
#include <unistd.h>

namespace bravik::platform {

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

int readKeyWithoutEcho() {
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // VMIN 1 with VTIME 0 makes the read wait for exactly one byte, with no timeout.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  unsigned char key = 0;
  const ssize_t got = read(STDIN_FILENO, &key, 1);
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return got == 1 ? key : -1;
}

}  // namespace bravik::platform
