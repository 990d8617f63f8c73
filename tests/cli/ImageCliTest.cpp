// bravik-cli image: the fixture volumes and a whole-disk fixture written in each form, read back
// sector for sector and analysed alike; refusals; Ctrl-C keeping the partial image.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "io/ImageContent.h"
#include "tests/app/ImageTestSupport.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

// Declared so posix_spawn can hand the test's own environment to the shell.
extern char** environ;

namespace bravik::test {
namespace {

// What an analysis lists, without the times (folders the analysis makes get the current time).
std::vector<std::string> entriesWithoutTimes(const std::string& json) {
  // Each entry becomes its dumped JSON text, in listing order; unparsable output gives an empty
  // list, which then differs from a real listing.
  std::vector<std::string> entries;
  const auto listing = nlohmann::json::parse(json, nullptr, false);
  if (listing.is_discarded()) return entries;
  for (auto entry : listing["entries"]) {
    entry.erase("created");
    entry.erase("modified");
    entries.push_back(entry.dump());
  }
  return entries;
}

// The bytes the image at `path` stands for, read through its reader.
Bytes imageContent(const std::filesystem::path& path) {
  ResultCode error = 0;
  const auto device = openImageContent(path.string(), error);
  if (!device) return {};
  // The length counted in whole 512-byte sectors; a trailing part sector is left out.
  return readImage(path, device->sizeBytes() / 512);
}

TEST(CliImage, FixturesInEveryFormReadBackAndAnalyseAlike) {
  TempDir dir;
  // Two volumes and a whole disk; the disk is compared by its partition tables instead of an
  // analysis.
  for (const char* fixture : {"fat12-files", "ntfs-files", "mbr-primaries"}) {
    const auto source = unpackFixture(fixture, dir);
    ASSERT_FALSE(source.empty()) << fixture;
    const Bytes content = readFile(source);
    const bool disk = std::string(fixture) == "mbr-primaries";
    const char* command = disk ? "tables" : "analyse";
    std::vector<std::string> listing = {command, source.string(), "--json"};
    if (!disk) listing.push_back("--no-deep");
    const ProcessResult expected = runCli(listing);
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    // Each fixture is written in all three forms and each copy is checked on its own.
    for (const char* form : {".img", ".sdsk", ".cdsk"}) {
      SCOPED_TRACE(std::string(fixture) + form);
      const auto image = dir / (std::string(fixture) + "-copy" + form);
      const ProcessResult written = runCli({"image", source.string(), image.string()});
      ASSERT_EQ(written.exitCode, 0) << written.err;
      EXPECT_NE(written.out.find("unreadable sectors written as zeros: 0\n"), std::string::npos) << written.out;
      const Bytes copy = imageContent(image);
      // A volume ends where its file system says (NTFS keeps its backup boot sector after that).
      ASSERT_FALSE(copy.empty());
      // The copy may be up to one sector shorter than the source but must equal the source's
      // leading bytes; for example a source of 10 sectors allows a copy of 9.
      EXPECT_GE(copy.size() + 512, content.size());
      EXPECT_TRUE(copy == Bytes(content.begin(), content.begin() + static_cast<std::ptrdiff_t>(copy.size())));
      // The same command as before, with the copy as its source.
      listing[1] = image.string();
      const ProcessResult listed = runCli(listing);
      ASSERT_EQ(listed.exitCode, 0) << listed.err;
      if (disk)
        EXPECT_EQ(nlohmann::json::parse(listed.out), nlohmann::json::parse(expected.out));
      else
        EXPECT_EQ(entriesWithoutTimes(listed.out), entriesWithoutTimes(expected.out));
      // A clean copy leaves no record of bad sectors beside the image.
      EXPECT_FALSE(std::filesystem::exists(image.string() + ".badsectors"));
    }
  }
}

TEST(CliImage, RefusesToOverwriteOrToWriteOverItsSource) {
  TempDir dir;
  const auto source = unpackFixture("fat12-files", dir);
  ASSERT_FALSE(source.empty());
  const auto image = dir / "copy.img";
  // An existing file with known bytes shows whether the refusal really left it alone.
  writeFile(image, Bytes{1, 2, 3});
  ProcessResult run = runCli({"image", source.string(), image.string()});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("--force"), std::string::npos) << run.err;
  EXPECT_EQ(readFile(image), (Bytes{1, 2, 3}));
  run = runCli({"image", source.string(), image.string(), "--force"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // With --force the plain .img copy is byte for byte the source.
  EXPECT_EQ(readFile(image), readFile(source));

  // The source itself, under its own name or another, and a split source's part.
  const auto link = dir / "link.img";
  std::filesystem::create_symlink(source, link);
  // Writing split.sdsk makes the part split.sd00 used as a target below.
  ASSERT_EQ(runCli({"image", source.string(), (dir / "split.sdsk").string()}).exitCode, 0);
  // The same file, a symlink to it and a part of a split source must all be refused with "itself",
  // leaving the target unchanged.
  for (const auto& [from, to] : std::vector<std::pair<std::filesystem::path, std::filesystem::path>>{
           {source, source}, {source, link}, {dir / "split.sdsk", dir / "split.sd00"}}) {
    const Bytes before = readFile(to);
    run = runCli({"image", from.string(), to.string(), "--force"});
    EXPECT_EQ(run.exitCode, 1) << to;
    EXPECT_NE(run.err.find("itself"), std::string::npos) << run.err;
    EXPECT_EQ(readFile(to), before);
  }
}

TEST(CliImage, CtrlCEndsCleanlyAndKeepsThePartialImage) {
  TempDir dir;
  // A sparse 16 GiB file takes long enough to copy to be interrupted.
  const std::string source = (dir / "large.bin").string();
  // truncate makes a sparse file, so 16 GiB cost no disk space.
  ASSERT_EQ(runProcess({"truncate", "-s", "16G", source}).exitCode, 0);
  const std::string image = (dir / "partial.img").string();
  const std::string err = (dir / "err.txt").string();
  const std::string cli = (binDir() / "bravik-cli").string();
  // exec makes the shell become bravik-cli, so SIGINT reaches it directly; stdout is dropped and
  // stderr goes to a file for the check.
  const std::string script = "XDG_CONFIG_HOME='" + (dir / "config").string() + "' exec '" + cli + "' image '" +
                             source + "' '" + image + "' >/dev/null 2>'" + err + "'";
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // After one second the copy is expected to be under way but not finished.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  // 130 is 128 + SIGINT (2); the program caught the signal and exited instead of being killed by
  // it.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  const Bytes said = readFile(err);
  EXPECT_NE(std::string(said.begin(), said.end()).find("interrupted; the partial image " + image + " was kept"),
            std::string::npos)
      << std::string(said.begin(), said.end());
  ASSERT_TRUE(std::filesystem::exists(image));
  EXPECT_GT(std::filesystem::file_size(image), 0u);
  // Larger than zero but less than 16 GiB (16 << 30 bytes), so the image is a true partial copy.
  EXPECT_LT(std::filesystem::file_size(image), 16ull << 30);
}

}  // namespace
}  // namespace bravik::test
