#pragma once
// A program run on a new pseudo-terminal, answered key by key: each time its output ends with
// one of the awaited prompts, the next key is typed once the terminal has been switched to
// reading single keys without echo (a key typed while echo is on would show in the output).
#include <string>
#include <vector>

namespace bravik::test {

struct TerminalRun {
  std::string output;        // what the program wrote, line ends as "\n"
  int exitCode = -1;         // -1 when it did not exit by itself (a signal, or killed on timeout)
  int signal = 0;            // the signal that ended it, 0 when none
  std::size_t keysTyped = 0;
  // Keys that were due while the terminal still echoed (or read whole lines) after 5 seconds.
  std::size_t keysWithEcho = 0;
};

// Runs `program` with `arguments` on a pseudo-terminal, typing the characters of `keys` one at
// each prompt from `prompts`. A run longer than 60 seconds is killed.
TerminalRun runOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& keys, const std::vector<std::string>& prompts);

}  // namespace bravik::test
