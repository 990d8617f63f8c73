/*
 * Installs one handler for five fatal signals. On the first thread to fault, it fills one static
 * snapshot with the signal details, registers, the word at the instruction pointer and a frame
 * walk, then calls the callback. It then passes the signal to whatever disposition was installed
 * before. Each thread's alternate stack lives in a thread_local object set up by
 * prepareThreadForCrashes and released when the thread exits. running lets only one thread report,
 * and installed keeps repeated installs from saving the handler's own dispositions as the earlier
 * ones.
 */
#include "platform/CrashSignals.h"

#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>

#include "platform/SafeMemory.h"

namespace bravik::platform {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];

// Indexed like kSignals. Filled when the handlers are installed, and read both by
// removeCrashHandlers and by endAsBefore.
struct sigaction earlier[kSignalCount];
std::atomic<bool> installed{false};
// Atomic, so the handler loads a whole pointer even while another thread stores a new callback.
std::atomic<CrashCallback> callback{nullptr};
std::atomic<bool> running{false};
// The one snapshot of the process: only the first crashing thread fills it.
CrashSnapshot snapshot;

class AlternateStack {
 public:
  // Undoes only a stack this object mapped; memory_ stays null when the thread's existing stack
  // was kept.
  ~AlternateStack() {
    if (memory_ == nullptr) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory_, size_);
  }

  // Keeps a stack the thread already has (a sanitizer's runtime gives its threads one).
  void prepare() {
    if (memory_ != nullptr) return;
    stack_t current{};
    // An enabled alternate stack is kept. A failed query falls through to mapping a new one.
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
    const long minimum = sysconf(_SC_SIGSTKSZ);
    // The size sysconf reports plus 64 KiB for the handler's own frames: 8192 becomes 73728 bytes.
    // A failed sysconf leaves 64 KiB.
    size_ = static_cast<std::size_t>(minimum > 0 ? minimum : 0) + 64 * 1024;
    void* memory = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size_;
    // If the stack cannot be installed, the mapping is released and memory_ stays null, so a later
    // call tries again.
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(memory, size_);
      return;
    }
    memory_ = memory;
  }

 private:
  void* memory_ = nullptr;
  std::size_t size_ = 0;
};

// thread_local, so each thread has its own stack and the destructor runs as that thread exits.
thread_local AlternateStack threadStack;

void addRegister(const char* name, std::uint64_t value) {
  // Registers past the limit are dropped; x86-64 fills 18 of the 34 slots and AArch64 fills 33.
  if (snapshot.registerCount < kMaxCrashRegisters)
    snapshot.registers[snapshot.registerCount++] = CrashRegister{name, value};
}

// Registers, instruction and frame pointer of the interrupted thread.
void copyMachineState(const ucontext_t* context, std::uint64_t& framePointer) {
#if defined(__x86_64__)
  const greg_t* g = context->uc_mcontext.gregs;
  static const struct {
    const char* name;
    int index;
  } kRegisters[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX},
                    {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP},
                    {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
                    {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15},
                    {"RIP", REG_RIP}, {"EFL", REG_EFL}};
  for (const auto& r : kRegisters) addRegister(r.name, static_cast<std::uint64_t>(g[r.index]));
  snapshot.instructionPointer = static_cast<std::uint64_t>(g[REG_RIP]);
  framePointer = static_cast<std::uint64_t>(g[REG_RBP]);
#elif defined(__aarch64__)
  static const char* const kNames[31] = {"X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",
                                         "X8",  "X9",  "X10", "X11", "X12", "X13", "X14", "X15",
                                         "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
                                         "X24", "X25", "X26", "X27", "X28", "FP",  "LR"};
  const mcontext_t& m = context->uc_mcontext;
  for (int i = 0; i < 31; ++i) addRegister(kNames[i], m.regs[i]);
  addRegister("SP", m.sp);
  addRegister("PC", m.pc);
  snapshot.instructionPointer = m.pc;
  framePointer = m.regs[29];
#else
  (void)context;
  // No registers are copied here, and instructionPointer keeps its initial 0.
  framePointer = 0;
#endif
}

void endAsBefore(int signal, siginfo_t* info, void* context) {
  std::size_t at = 0;
  while (at < kSignalCount && kSignals[at] != signal) ++at;
  // A signal outside kSignals goes straight to the default action below.
  if (at < kSignalCount) {
    const struct sigaction& before = earlier[at];
    // The earlier disposition goes back first, so the same signal raised again reaches it rather
    // than this handler.
    sigaction(signal, &before, nullptr);
    if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
      before.sa_sigaction(signal, info, context);
      return;
    }
    // Plain handlers are called; SIG_DFL and SIG_IGN fall through to the default action.
    if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN && before.sa_handler != nullptr) {
      before.sa_handler(signal);
      return;
    }
  }
  // The default action: the signal stays blocked until the handler returns, then ends the process.
  struct sigaction defaults{};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(signal, &defaults, nullptr);
  raise(signal);
}

void onCrash(int signal, siginfo_t* info, void* context) {
  bool expected = false;
  // The compare-exchange lets exactly one thread through. running is never reset, so every later
  // thread parks below.
  if (!running.compare_exchange_strong(expected, true)) {
    // Another thread reports; the process ends when it is done.
    for (;;) pause();
  }
  snapshot.signal = signal;
  // Without siginfo, the code and the fault address are recorded as 0.
  snapshot.code = info != nullptr ? info->si_code : 0;
  snapshot.faultAddress = info != nullptr ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0;
  std::uint64_t framePointer = 0;
  if (context != nullptr) copyMachineState(static_cast<const ucontext_t*>(context), framePointer);
  std::uint32_t word = 0;
  // The instruction pointer may itself be the bad address, so it is read through readMemorySafely;
  // an unreadable word is recorded as 0xFFFFFFFF.
  snapshot.wordAtInstruction =
      readMemorySafely(snapshot.instructionPointer, &word, sizeof word) ? word : 0xFFFFFFFFu;
  // The walk starts at the interrupted thread's instruction and frame pointer, not at the
  // handler's own frames.
  snapshot.frameCount = walkFrames(snapshot.instructionPointer, framePointer, snapshot.frames, kMaxCrashFrames);
  if (const CrashCallback report = callback.load()) report(snapshot);
  endAsBefore(signal, info, context);
}

}  // namespace

bool installCrashHandlers(CrashCallback report) {
  callback.store(report);
  prepareSafeMemoryReads();
  prepareThreadForCrashes();
  // The callback and the calling thread's preparation happen on every call. Handlers are set, and
  // earlier dispositions saved, only when none are installed.
  if (installed.exchange(true)) return true;
  bool all = true;
  for (std::size_t i = 0; i < kSignalCount; ++i) {
    struct sigaction action{};
    action.sa_sigaction = onCrash;
    // SA_ONSTACK runs the handler on the alternate stack, which a stack overflow needs. With the
    // empty mask, only the signal being handled is blocked.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    // A failed signal makes the result false, but the loop still installs the rest.
    if (sigaction(kSignals[i], &action, &earlier[i]) != 0) all = false;
  }
  return all;
}

void removeCrashHandlers() {
  // Does nothing when nothing is installed; the stored callback is left as it is.
  if (!installed.exchange(false)) return;
  for (std::size_t i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &earlier[i], nullptr);
}

void prepareThreadForCrashes() { threadStack.prepare(); }

bool crashHandlerRunning() { return running.load(); }

}  // namespace bravik::platform
