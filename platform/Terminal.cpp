#include "platform/Terminal.h"

#include <unistd.h>

namespace bravik::platform {

bool standardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace bravik::platform
