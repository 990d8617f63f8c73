/*
 * Installs process-wide crash handlers that compose a text report in static buffers inside the
 * signal handler and start a fresh copy of the program with the crash-report argument and that
 * text. installCrashReporter must run before any crash: it fills the OS and date texts and calls
 * ownProgramPath while normal library calls are still allowed, so the handler only reads what was
 * prepared. composeCrashReport writes the header, the registers and up to kReportedFrames frames,
 * each mapped to its module file and offset.
 */
#include "app/CrashReporter.h"

#include <signal.h>
#include <string.h>

#include <string>

#include "app/BuildDate.h"
#include "base/SignalSafeText.h"
#include "platform/ModuleOffsets.h"
#include "platform/OsDescription.h"
#include "platform/SignalSafeSpawn.h"

namespace bravik {

namespace {

struct NamedCode {
  int signal;
  int code;
  const char* name;
};

constexpr NamedCode kNames[] = {
    {SIGSEGV, SEGV_MAPERR, "SIGSEGV (SEGV_MAPERR)"},  {SIGSEGV, SEGV_ACCERR, "SIGSEGV (SEGV_ACCERR)"},
    {SIGSEGV, SEGV_BNDERR, "SIGSEGV (SEGV_BNDERR)"},  {SIGSEGV, SEGV_PKUERR, "SIGSEGV (SEGV_PKUERR)"},
    {SIGSEGV, SI_KERNEL, "SIGSEGV (SI_KERNEL)"},      {SIGBUS, BUS_ADRALN, "SIGBUS (BUS_ADRALN)"},
    {SIGBUS, BUS_ADRERR, "SIGBUS (BUS_ADRERR)"},      {SIGBUS, BUS_OBJERR, "SIGBUS (BUS_OBJERR)"},
    {SIGILL, ILL_ILLOPC, "SIGILL (ILL_ILLOPC)"},      {SIGILL, ILL_ILLOPN, "SIGILL (ILL_ILLOPN)"},
    {SIGILL, ILL_ILLADR, "SIGILL (ILL_ILLADR)"},      {SIGILL, ILL_ILLTRP, "SIGILL (ILL_ILLTRP)"},
    {SIGILL, ILL_PRVOPC, "SIGILL (ILL_PRVOPC)"},      {SIGILL, ILL_PRVREG, "SIGILL (ILL_PRVREG)"},
    {SIGILL, ILL_COPROC, "SIGILL (ILL_COPROC)"},      {SIGILL, ILL_BADSTK, "SIGILL (ILL_BADSTK)"},
    {SIGFPE, FPE_INTDIV, "SIGFPE (FPE_INTDIV)"},      {SIGFPE, FPE_INTOVF, "SIGFPE (FPE_INTOVF)"},
    {SIGFPE, FPE_FLTDIV, "SIGFPE (FPE_FLTDIV)"},      {SIGFPE, FPE_FLTOVF, "SIGFPE (FPE_FLTOVF)"},
    {SIGFPE, FPE_FLTUND, "SIGFPE (FPE_FLTUND)"},      {SIGFPE, FPE_FLTRES, "SIGFPE (FPE_FLTRES)"},
    {SIGFPE, FPE_FLTINV, "SIGFPE (FPE_FLTINV)"},      {SIGFPE, FPE_FLTSUB, "SIGFPE (FPE_FLTSUB)"},
    {SIGABRT, SI_USER, "SIGABRT (SI_USER)"},          {SIGABRT, SI_TKILL, "SIGABRT (SI_TKILL)"},
    {SIGABRT, SI_QUEUE, "SIGABRT (SI_QUEUE)"},
};

// Filled once by installCrashReporter, read by the handler.
char osText[256];
char dateText[32];
// Static so the handler needs no heap: reportBuffer holds the whole report, and modules holds the
// file and offset found for each reported frame.
char reportBuffer[8192];
platform::ModuleOffset modules[kReportedFrames];

// Copies at most capacity-1 bytes and always terminates, so a 300-character OS description keeps
// its first 255 characters in osText.
void copyText(char* to, std::size_t capacity, const std::string& from) {
  const std::size_t n = from.size() < capacity - 1 ? from.size() : capacity - 1;
  memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Runs inside the signal handler: it builds the report in reportBuffer and waits while the
// reporter copy asks the user, passing the report as a single argument.
void reportCrash(const platform::CrashSnapshot& snapshot) {
  SignalSafeText report(reportBuffer, sizeof reportBuffer);
  composeCrashReport(snapshot, osText, dateText, report);
  const char* program = platform::ownProgramPath();
  // Without a known program path there is nothing to start, and the report is dropped.
  if (program[0] == '\0') return;
  char* const argv[] = {const_cast<char*>(program), const_cast<char*>(kCrashReportArgument),
                        const_cast<char*>(report.text()), nullptr};
  platform::runAndWaitFromSignal(program, argv);
}

}  // namespace

const char* exceptionName(int signal, int code) {
  for (const NamedCode& entry : kNames)
    if (entry.signal == signal && entry.code == code) return entry.name;
  // A pair not in the table falls back to the system description; a null from sigdescr_np becomes
  // an empty string, so callers never get null.
  const char* text = sigdescr_np(signal);
  return text != nullptr ? text : "";
}

void composeCrashReport(const platform::CrashSnapshot& snapshot, const char* osDescription, const char* buildDate,
                        SignalSafeText& out) {
  out.add("OS: ").add(osDescription).add("  Built on ").add(buildDate);
  out.add("  Exception: ").hex(static_cast<std::uint32_t>(snapshot.signal), 8).add(' ');
  out.add(exceptionName(snapshot.signal, snapshot.code));
  out.add("  Address: ").hex(snapshot.faultAddress, 16);
  out.add("  IP: ").hex(snapshot.instructionPointer, 16).add(" (").hex(snapshot.wordAtInstruction, 8).add(')');
  out.add('\n');
  for (std::uint32_t i = 0; i < snapshot.registerCount; ++i) {
    if (i != 0) out.add(' ');
    out.add(snapshot.registers[i].name).add(':').hex(snapshot.registers[i].value, 16);
  }
  // Caps the frames at kReportedFrames, because addresses and modules have room for only that
  // many.
  const std::uint32_t shown = snapshot.frameCount < kReportedFrames ? snapshot.frameCount : kReportedFrames;
  std::uint64_t addresses[kReportedFrames];
  for (std::uint32_t i = 0; i < shown; ++i) addresses[i] = snapshot.frames[i].codeAddress;
  // Resolves all shown frames in one call, filling modules in the same order as addresses.
  platform::findModuleOffsets(addresses, shown, modules);
  for (std::uint32_t i = 0; i < shown; ++i) {
    out.add('\n').hex(snapshot.frames[i].codeAddress, 16).add("  ").hex(snapshot.frames[i].framePointer, 16);
    // The offset takes only as many hex digits as it needs; a frame in no found module shows just
    // its two addresses.
    if (modules[i].found) out.add("  ").add(modules[i].path).add("+0x").hex(modules[i].offset, 1);
  }
}

void installCrashReporter() {
  copyText(osText, sizeof osText, platform::describeOperatingSystem());
  copyText(dateText, sizeof dateText, buildDate());
  // The result is discarded; the call is made here, before any crash, rather than first inside the
  // handler.
  platform::ownProgramPath();
  platform::installCrashHandlers(reportCrash);
}

}  // namespace bravik
