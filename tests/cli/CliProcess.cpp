/*
 * Runs a command line through popen and collects its standard output from the pipe, its standard
 * error from a file in a temporary folder, and its exit code or ending signal from pclose. runCli
 * builds such a command line: env sets a private settings folder, then the optional wrapper, the
 * built bravik-cli and its arguments. onPath checks PATH for an executable.
 */
#include "tests/cli/CliProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// Each single quote becomes '\'' (close, escaped quote, reopen), so it's is passed as 'it'\''s'.
std::string shellQuote(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

ProcessResult runProcess(const std::vector<std::string>& argv) {
  ProcessResult result;
  TempDir dir;
  const std::filesystem::path errPath = dir / "stderr";
  std::string command = "exec";
  for (const auto& word : argv) command += " " + shellQuote(word);
  // popen reads only one stream, so stderr goes to a file, and stdin comes from /dev/null so a
  // program that reads input sees end of file instead of waiting.
  command += " 2>" + shellQuote(errPath.string()) + " </dev/null";

  FILE* pipe = popen(command.c_str(), "r");
  // On failure, started stays false and exitCode keeps -1.
  if (!pipe) return result;
  result.started = true;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.out.append(buffer, n);
  }
  const int status = pclose(pipe);
  if (status != -1 && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (status != -1 && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Read only after pclose, once the program has ended and the file is complete; dir is removed at
  // return.
  const auto err = readFile(errPath);
  result.err.assign(err.begin(), err.end());
  return result;
}

ProcessResult runCli(const std::vector<std::string>& args,
                     const std::vector<std::string>& wrapper) {
  TempDir settings;
  // Opened to all users so a wrapper running the program as another user can still write its
  // settings there.
  std::filesystem::permissions(settings.path(), std::filesystem::perms::all);
  std::vector<std::string> argv = {"env", "XDG_CONFIG_HOME=" + settings.path().string()};
  argv.insert(argv.end(), wrapper.begin(), wrapper.end());
  argv.push_back((binDir() / "bravik-cli").string());
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv);
}

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (!folder.empty() && access((std::filesystem::path(folder) / program).c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace bravik::test
