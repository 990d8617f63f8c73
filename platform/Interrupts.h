#pragma once
// Ctrl-C for command-line work: the first interrupt only asks the work to stop (the caller
// polls interruptRequested()); a second one ends the process at once with status 130.

namespace bravik::platform {

void installInterruptHandler();
bool interruptRequested();

}  // namespace bravik::platform
