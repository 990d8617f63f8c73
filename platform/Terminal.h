#pragma once
// Whether the standard streams are terminals (progress is drawn on a terminal only), and keys
// read from standard input.

namespace bravik::platform {

bool standardErrorIsTerminal();

// One key from standard input, without echo and without waiting for Enter when it is a terminal
// (one byte of it otherwise). -1 at the end of the input.
int readKeyWithoutEcho();

}  // namespace bravik::platform
