#pragma once
// The crash reporter: when a thread of the program crashes (a fault or an abort), the report of
// the signal, the registers and the first frames of the stack is composed in the signal handler
// and handed to a fresh copy of the program itself, started with `kCrashReportArgument` and the
// report, which asks the user whether to mail it (CrashReportMail). The crashed process waits
// for that question to be answered and then ends by its signal as it would have without the
// reporter. Nothing is sent and nothing is written to disk.
//
// The report, one line per item (the mail turns every line break into CR LF):
//   OS: <system>  Built on <date>  Exception: <signal, 8 hex digits> <name>  Address: <fault
//       address>  IP: <instruction pointer> (<32-bit word there, FFFFFFFF when unreadable>)
//   the registers, "NAME:<16 hex digits>" separated by blanks
//   up to 10 frames: "<code address>  <frame pointer>  <file>+0x<offset in the file>"
#include "platform/CrashSignals.h"

namespace bravik {

class SignalSafeText;

inline constexpr const char* kCrashReportArgument = "--crash-report";
// The frames a report lists.
inline constexpr unsigned kReportedFrames = 10;

// Installs the handlers for the whole process; the report goes to this program's own file.
// Call it early in main, once; later calls change nothing.
void installCrashReporter();

// The name of a signal with its si_code, from a fixed table ("SIGSEGV (SEGV_MAPERR)"); any
// other pair takes the system's description of the signal. Async-signal-safe.
const char* exceptionName(int signal, int code);

// The report of `snapshot` (the layout above) in `out`. Async-signal-safe.
void composeCrashReport(const platform::CrashSnapshot& snapshot, const char* osDescription,
                        const char* buildDate, SignalSafeText& out);

}  // namespace bravik
