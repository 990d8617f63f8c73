/*
 * Runs a program under forkpty and drives it from the master side. The parent polls, collects
 * output without carriage returns, and answers each prompt found past the last answered position.
 * Before each key it waits for the child's no-echo, single-key mode. The loop ends when a read
 * fails after the child is gone, or when 60 seconds pass. The child is then reaped for its status.
 */
#include "tests/cryptback/TerminalRun.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace bravik::test {

namespace {

using Clock = std::chrono::steady_clock;

// Waits until the terminal reads single keys without echo; false after 5 seconds.
bool waitForKeyMode(int terminal) {
  const auto until = Clock::now() + std::chrono::seconds(5);
  for (;;) {
    termios mode{};
    // ECHO and ICANON must both be off, read through the master descriptor.
    if (tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & (ECHO | ICANON)) == 0) return true;
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The first prompt that ends `output` after `from`, as the position after it (0 when none).
std::size_t promptEnd(const std::string& output, std::size_t from, const std::vector<std::string>& prompts) {
  std::size_t best = 0;
  for (const std::string& prompt : prompts) {
    const std::size_t at = output.find(prompt, from);
    // The prompt that ends first wins, so pending prompts are answered in output order. A result
    // of 0 means none, since a found prompt cannot end at 0.
    if (at != std::string::npos && (best == 0 || at + prompt.size() < best)) best = at + prompt.size();
  }
  return best;
}

}  // namespace

TerminalRun runOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& keys, const std::vector<std::string>& prompts) {
  TerminalRun run;
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return run;
  if (child == 0) {
    execv(program.c_str(), argv.data());
    // This is reached only when execv fails; 127 is the shell's code for a command that cannot
    // run.
    _exit(127);
  }
  const auto until = Clock::now() + std::chrono::seconds(60);
  std::string raw;
  std::size_t answered = 0;  // the output up to here has had its prompts answered
  bool timedOut = false;
  for (;;) {
    if (Clock::now() > until) {
      timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd p{terminal, POLLIN, 0};
    // A quiet poll loops back to the timeout check.
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(terminal, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO: the program and its terminal are gone
    for (ssize_t i = 0; i < got; ++i)
      if (buffer[i] != '\r') raw.push_back(buffer[i]);
    // Every pending prompt in the text read so far gets one key. Moving answered past each prompt
    // keeps it from being answered twice.
    for (std::size_t end; run.keysTyped < keys.size() && (end = promptEnd(raw, answered, prompts)) != 0;) {
      if (!waitForKeyMode(terminal)) ++run.keysWithEcho;
      const char key = keys[run.keysTyped++];
      if (write(terminal, &key, 1) != 1) break;
      answered = end;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(terminal);
  run.output = raw;
  // After a timeout, exitCode stays -1 even though the killed child's status is collected.
  if (!timedOut && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

}  // namespace bravik::test
