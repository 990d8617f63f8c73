// Ctrl-C during an analysis: the deep analysis of a large, nearly empty NTFS volume is stopped,
// the results found so far and the report are still printed, and the exit status is 130.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

extern char** environ;

namespace bravik::test {
namespace {

TEST(CliInterrupt, CtrlCStopsTheAnalysisAndKeepsItsResults) {
  if (!onPath("mkntfs")) GTEST_SKIP() << "mkntfs (ntfs-3g) is not installed";
  TempDir dir;
  // A sparse 16 GiB volume: the deep analysis reads all of its free space, which takes long
  // enough to be interrupted.
  const std::string image = (dir / "large.img").string();
  ASSERT_EQ(runProcess({"truncate", "-s", "16G", image}).exitCode, 0);
  ASSERT_EQ(runProcess({"mkntfs", "-F", "-Q", "-q", image}).exitCode, 0);

  const std::string out = (dir / "out.json").string();
  const std::string cli = (binDir() / "bravik-cli").string();
  const std::string script = "XDG_CONFIG_HOME='" + (dir / "config").string() + "' exec '" + cli +
                             "' analyse '" + image + "' --deep --json > '" + out + "' 2>/dev/null";
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Interrupt while the deep analysis reads the free space (the plain one ends within moments).
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto asked = std::chrono::steady_clock::now();
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const auto took = std::chrono::steady_clock::now() - asked;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  // Far sooner than the whole deep analysis would take; speed itself is a benchmark's business.
  EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 20);

  std::ifstream in(out);
  const auto listing = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(listing.is_discarded()) << "the listing is complete JSON";
  EXPECT_TRUE(listing["interrupted"].get<bool>());
  EXPECT_FALSE(listing["entries"].empty()) << "the plain analysis' results are listed";
  EXPECT_FALSE(listing["report"].empty());
}

}  // namespace
}  // namespace bravik::test
