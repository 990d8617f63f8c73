// crash_probe MODE: crashes on purpose with the crash reporter installed, for CrashReporterTest.
// Before crashing it prints "crash-function <offset>" (the crashing function's offset in this
// program's file, as the report gives offsets). Started by the handler with the report argument
// it prints the report between "report-begin" and "report-end" lines instead of asking.
//
// Without a sanitizer this program replaces malloc, calloc and realloc: an allocation while a
// crash handler runs ends the program with status 99 instead of its signal, so the test proves
// that the handler allocates nothing. (The sanitizers replace these functions themselves.)
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/CrashReporter.h"
#include "platform/CrashSignals.h"

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);

static void refuseInHandler() {
  if (!bravik::platform::crashHandlerRunning()) return;
  static const char kText[] = "allocation in the crash handler\n";
  (void)!write(2, kText, sizeof kText - 1);
  _exit(99);
}

void* malloc(std::size_t size) {
  refuseInHandler();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  refuseInHandler();
  return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) {
  refuseInHandler();
  return __libc_realloc(memory, size);
}
}
#endif

namespace {

#define CRASHING __attribute__((noinline, no_sanitize_address, no_sanitize_undefined))

volatile int zero = 0;
volatile int depth = 0;

CRASHING void writeNearNull() { *reinterpret_cast<volatile int*>(static_cast<std::uintptr_t>(0x10) + zero) = 1; }
CRASHING void divideByZero() { depth = 7 / zero; }
CRASHING void illegalInstruction() { __builtin_trap(); }
CRASHING void abortOnPurpose() { std::abort(); }
CRASHING int recurseForever(int n) {
  volatile char frame[512];
  frame[0] = static_cast<char>(n);
  if (zero == 0) depth = recurseForever(n + 1) + frame[0];
  return depth;
}
CRASHING void overflowTheStack() { recurseForever(0); }

void printOffset(void* function) {
  Dl_info info{};
  if (dladdr(function, &info) == 0) return;
  std::printf("crash-function %lx\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(function) -
                                                                  reinterpret_cast<std::uintptr_t>(info.dli_fbase)));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], bravik::kCrashReportArgument) == 0) {
    std::printf("report-begin\n%s\nreport-end\n", argv[2]);
    return 0;
  }
  if (argc != 2) return 2;
  bravik::installCrashReporter();
  const std::string mode = argv[1];
  void (*crash)() = nullptr;
  if (mode == "segv" || mode == "thread") crash = writeNearNull;
  else if (mode == "fpe") crash = divideByZero;
  else if (mode == "ill") crash = illegalInstruction;
  else if (mode == "abort") crash = abortOnPurpose;
  else if (mode == "overflow") crash = overflowTheStack;
  if (crash == nullptr) return 2;
  // The function the fault happens in (the recursion's, for the overflow).
  printOffset(mode == "overflow" ? reinterpret_cast<void*>(recurseForever) : reinterpret_cast<void*>(crash));
  if (mode == "thread") {
    std::thread worker(crash);
    worker.join();
  } else {
    crash();
  }
  return 0;
}
