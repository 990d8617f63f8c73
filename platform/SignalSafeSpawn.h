#pragma once
// Starting another program from a signal handler and waiting for it to end: a fork without the
// C library's fork handlers (_Fork), then exec; async-signal-safe. The child keeps the
// environment and the standard streams.
namespace bravik::platform {

// Runs `program` with `argv` (terminated by a null pointer) and waits for it. Returns its exit
// status, or -1 when it could not be started or waited for.
int runAndWaitFromSignal(const char* program, char* const* argv);

// This program's own file (/proc/self/exe), read once into a fixed buffer: the empty text when
// it cannot be read. Call it once outside a signal handler first.
const char* ownProgramPath();

}  // namespace bravik::platform
