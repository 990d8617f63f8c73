#pragma once
// The operating system's side of the crash reporter: handlers for the signals that end a program
// on a fault (SIGSEGV, SIGBUS, SIGILL, SIGFPE) or an abort (SIGABRT). The handlers are the
// process's, so they serve every thread; they run on the thread's alternate signal stack (so a
// stack overflow can be reported), copy the signal, its code, the faulting address, the
// registers and the frame chain into a `CrashSnapshot`, and hand it to one callback. Then the
// signal's earlier disposition is restored and the signal raised again, so the process ends as
// it would have ended without the handlers (core dump, exit status); an earlier handler of the
// program's own is called instead.
//
// Everything the handler does is async-signal-safe: no allocation, no locks, no stdio; the
// callback must keep to the same rules. A second thread that crashes while a report is being
// made waits for the first to end the process.
#include <cstdint>

#include "platform/FrameWalk.h"

namespace bravik::platform {

struct CrashRegister {
  const char* name = "";
  std::uint64_t value = 0;
};

inline constexpr std::uint32_t kMaxCrashRegisters = 34;

struct CrashSnapshot {
  int signal = 0;
  int code = 0;                    // the signal's si_code
  std::uint64_t faultAddress = 0;  // si_addr: the address that could not be accessed, or the instruction
  std::uint64_t instructionPointer = 0;
  // The 32-bit word at the instruction pointer, or 0xFFFFFFFF when it cannot be read.
  std::uint32_t wordAtInstruction = 0xFFFFFFFF;
  CrashRegister registers[kMaxCrashRegisters];
  std::uint32_t registerCount = 0;
  CrashFrame frames[kMaxCrashFrames];
  std::uint32_t frameCount = 0;
};

using CrashCallback = void (*)(const CrashSnapshot& snapshot);

// Installs the handlers (the earlier dispositions are kept for the end) and gives the calling
// thread its alternate stack. A second call only replaces the callback. False when a handler
// could not be installed.
bool installCrashHandlers(CrashCallback callback);
// Puts the earlier dispositions back.
void removeCrashHandlers();
// Gives the calling thread an alternate signal stack, released when the thread ends; threads
// start without one. Repeated calls, and a thread that already has one, keep the stack it has.
void prepareThreadForCrashes();
// Whether a thread is inside the handler now.
bool crashHandlerRunning();

}  // namespace bravik::platform
