// The crash reporter: composing the report and the mail from a snapshot made by hand, and whole
// crashes of crash_probe, each of which must start the reporter with a report naming the
// signal, the faulting address and the crashing function's frame, and must still end the probe
// by its signal. Without a sanitizer the probe also proves that the handler allocates nothing
// (see CrashProbe.cpp). Under AddressSanitizer the probe runs with the sanitizer's own handlers
// for these signals switched off, so that the program's handler is the one that runs.
#include "app/CrashReporter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/CrashReportMail.h"
#include "app/SupportMailUrl.h"
#include "base/SignalSafeText.h"
#include "services/ResourceLibrary.h"

extern char** environ;

namespace bravik {
namespace {

struct ProbeRun {
  std::string output;
  int status = 0;
};

ProbeRun runProbe(const std::string& mode) {
  const std::string program = std::string(BRAVIK_BIN_DIR) + "/crash_probe";
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  std::vector<std::string> variables;
  for (char** at = environ; *at != nullptr; ++at)
    if (std::string(*at).rfind("ASAN_OPTIONS=", 0) != 0) variables.emplace_back(*at);
  variables.emplace_back(
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:detect_leaks=0");
  std::vector<char*> environment;
  for (std::string& v : variables) environment.push_back(v.data());
  environment.push_back(nullptr);
  std::string modeArgument = mode;
  char* const argv[] = {const_cast<char*>(program.c_str()), modeArgument.data(), nullptr};
  pid_t child = 0;
  ProbeRun run;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environment.data());
  posix_spawn_file_actions_destroy(&actions);
  close(ends[1]);
  EXPECT_EQ(spawned, 0) << program;
  char buffer[4096];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  if (spawned == 0) waitpid(child, &run.status, 0);
  return run;
}

// The report's lines between report-begin and report-end.
std::vector<std::string> reportLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "report-begin") inside = true;
    else if (line == "report-end") inside = false;
    else if (inside) lines.push_back(line);
  }
  return lines;
}

unsigned long crashFunctionOffset(const std::string& output) {
  const std::size_t at = output.find("crash-function ");
  return at == std::string::npos ? 0 : std::stoul(output.substr(at + 15), nullptr, 16);
}

// The offset of a frame line "<code>  <frame>  <folder>/<file>+0x<offset>" in `file`, or -1.
long frameOffsetIn(const std::string& line, const std::string& file) {
  const std::string tail = "/" + file + "+0x";
  const std::size_t at = line.find(tail);
  if (at == std::string::npos) return -1;
  return static_cast<long>(std::stoul(line.substr(at + tail.size()), nullptr, 16));
}

struct CrashCase {
  const char* mode;
  int signal;
  const char* exception;  // "Exception: ..." as the report gives it
  const char* address;    // the faulting address the report must give, or nullptr
};

TEST(CrashReporter, ReportsEachKindOfCrashAndEndsByItsSignal) {
  const CrashCase cases[] = {
      {"segv", SIGSEGV, "Exception: 0000000B SIGSEGV (SEGV_MAPERR)", "Address: 0000000000000010"},
      {"thread", SIGSEGV, "Exception: 0000000B SIGSEGV (SEGV_MAPERR)", "Address: 0000000000000010"},
      {"fpe", SIGFPE, "Exception: 00000008 SIGFPE (FPE_INTDIV)", nullptr},
      {"ill", SIGILL, "Exception: 00000004 SIGILL (ILL_ILLOPN)", nullptr},
      {"abort", SIGABRT, "Exception: 00000006 SIGABRT (SI_TKILL)", nullptr},
      {"overflow", SIGSEGV, "Exception: 0000000B SIGSEGV", nullptr},
  };
  for (const CrashCase& c : cases) {
    SCOPED_TRACE(c.mode);
    const ProbeRun run = runProbe(c.mode);
    EXPECT_EQ(run.output.find("allocation in the crash handler"), std::string::npos);
    ASSERT_TRUE(WIFSIGNALED(run.status)) << "status " << run.status << "\n" << run.output;
    EXPECT_EQ(WTERMSIG(run.status), c.signal);
    const std::vector<std::string> lines = reportLines(run.output);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines[0].rfind("OS: ", 0), 0u);
    EXPECT_NE(lines[0].find(c.exception), std::string::npos) << lines[0];
    if (c.address != nullptr) {
      EXPECT_NE(lines[0].find(c.address), std::string::npos) << lines[0];
    }
    EXPECT_NE(lines[1].find("RIP:"), std::string::npos) << lines[1];
    EXPECT_LE(lines.size(), 2u + kReportedFrames);
    // An abort stops in the C library, which keeps no frame pointers: its chain ends there.
    if (std::string(c.mode) == "abort") continue;
    // A frame is in the crashing function.
    const unsigned long function = crashFunctionOffset(run.output);
    ASSERT_NE(function, 0u);
    bool inFunction = false;
    for (std::size_t i = 2; i < lines.size(); ++i) {
      const long offset = frameOffsetIn(lines[i], "crash_probe");
      if (offset >= static_cast<long>(function) && offset < static_cast<long>(function) + 0x100) inFunction = true;
    }
    EXPECT_TRUE(inFunction) << run.output;
    if (std::string(c.mode) == "overflow") {
      EXPECT_EQ(lines.size(), 2u + kReportedFrames);
    }
  }
}

TEST(CrashReporter, ExceptionNamesComeFromTheTableElseFromTheSystem) {
  EXPECT_STREQ(exceptionName(SIGSEGV, SEGV_ACCERR), "SIGSEGV (SEGV_ACCERR)");
  EXPECT_STREQ(exceptionName(SIGBUS, BUS_ADRALN), "SIGBUS (BUS_ADRALN)");
  EXPECT_STREQ(exceptionName(SIGFPE, FPE_FLTDIV), "SIGFPE (FPE_FLTDIV)");
  EXPECT_STREQ(exceptionName(SIGSEGV, SI_USER), sigdescr_np(SIGSEGV));
  EXPECT_STREQ(exceptionName(SIGUSR1, 0), sigdescr_np(SIGUSR1));
}

TEST(CrashReporter, ReportListsTenFramesOfALongChainAndAnUnreadableWord) {
  platform::CrashSnapshot snapshot;
  snapshot.signal = SIGSEGV;
  snapshot.code = SEGV_MAPERR;
  snapshot.faultAddress = 0xDEAD;
  snapshot.instructionPointer = 0x1234;
  snapshot.registers[0] = {"RAX", 1};
  snapshot.registers[1] = {"RBX", 0xFFFFFFFFFFFFFFFFull};
  snapshot.registerCount = 2;
  snapshot.frameCount = 12;
  for (std::uint32_t i = 0; i < snapshot.frameCount; ++i) snapshot.frames[i] = {0x100u + i, 0x8000u + 16 * i};
  char buffer[4096];
  SignalSafeText text(buffer, sizeof buffer);
  composeCrashReport(snapshot, "Debian 12", "Dec 14 2026", text);
  std::string expected =
      "OS: Debian 12  Built on Dec 14 2026  Exception: 0000000B SIGSEGV (SEGV_MAPERR)  Address: "
      "000000000000DEAD  IP: 0000000000001234 (FFFFFFFF)\nRAX:0000000000000001 RBX:FFFFFFFFFFFFFFFF";
  for (std::uint32_t i = 0; i < kReportedFrames; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "\n%016X  %016X", 0x100u + i, 0x8000u + 16 * i);
    expected += line;
  }
  EXPECT_EQ(std::string(text.text()), expected);

  snapshot.frameCount = 0;
  text.clear();
  composeCrashReport(snapshot, "", "", text);
  EXPECT_EQ(std::string(text.text()).find("\n0000"), std::string::npos);
}

TEST(CrashReporter, MailCarriesTheReportAndTheQuestionFallsBackToTheBuiltInText) {
  const std::string url = crashMailUrl("OS: x  IP: 1\nRAX:2");
  EXPECT_EQ(url, std::string("mailto:") + kSupportAddress +
                     "?subject=Bravik%204.0%20Crash%20Report&body=OS%3A%20x%20%20IP%3A%201%0D%0ARAX%3A2%0D%0A");
  resources().unload();
  EXPECT_EQ(crashQuestionText().rfind("Unfortunately application experienced a problem", 0), 0u);
  ASSERT_TRUE(resources().load());
  EXPECT_EQ(crashQuestionText(), resourceText(61324));

  int asked = 0;
  std::string opened;
  const auto open = [&](const std::string& link) {
    opened = link;
    return true;
  };
  EXPECT_FALSE(offerCrashReport("r", [&](const std::string&) { return ++asked, false; }, open));
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(offerCrashReport("r", [&](const std::string&) { return ++asked, true; }, open));
  EXPECT_EQ(opened, crashMailUrl("r"));
  EXPECT_EQ(asked, 2);
}

}  // namespace
}  // namespace bravik
