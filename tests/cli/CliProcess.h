#pragma once
// Runs programs for the command-line tests and captures what they print and how they ended.
#include <string>
#include <vector>

namespace bravik::test {

struct ProcessResult {
  bool started = false;  // the shell that runs the program could be started
  int exitCode = -1;     // the exit status, when the program exited
  int signal = 0;        // the signal that ended the program, 0 when it exited
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs argv[0] with the other elements as its arguments. The shell execs the program, so the
// status is the program's own (a crash shows as a signal, not as a shell exit code).
ProcessResult runProcess(const std::vector<std::string>& argv);

// Runs bravik-cli of this build with `args`, its settings kept in a fresh folder that anyone may
// write. `wrapper` comes before the program (a command that runs it as another user, say).
ProcessResult runCli(const std::vector<std::string>& args,
                     const std::vector<std::string>& wrapper = {});

// Whether an executable of that name is on PATH.
bool onPath(const std::string& program);

}  // namespace bravik::test
