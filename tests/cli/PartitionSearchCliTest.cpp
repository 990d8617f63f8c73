// bravik-cli search-partitions over the lost-partitions fixture: every volume found once with its
// start and length, the partitions file written by --save loading back into the same list on a
// fresh run where a found partition can be analysed; GUID tables through tables; refusals.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

// posix_spawn below needs an environment array, and passing this one hands the test's own
// environment to the shell.
extern char** environ;

namespace bravik::test {
namespace {

using Listed = std::tuple<std::string, std::uint64_t, std::uint64_t>;  // fs, start, count

// The search's --json output is one JSON object per line, so each line is parsed on its own; an
// empty output gives an empty vector, and a line that is not JSON makes parse throw.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// A multiset keeps duplicates, so a volume reported twice compares unequal to kLostVolumes, while
// the order in which volumes are reported does not matter.
std::multiset<Listed> listedOf(const nlohmann::json& partitions) {
  std::multiset<Listed> listed;
  for (const auto& p : partitions)
    listed.insert({p["fs"].get<std::string>(), p["start"].get<std::uint64_t>(), p["count"].get<std::uint64_t>()});
  return listed;
}

// Each tuple is (fs, start, count) as the CLI reports it; the RAW entry starting at 0 is expected
// alongside the volumes.
const std::multiset<Listed> kLostVolumes = {
    {"FAT16", 2048, 8192},  {"NTFS", 10240, 4095},  {"NTFS", 16384, 4095}, {"FAT32", 20480, 69632},
    {"FAT16", 90113, 6144}, {"HFS+", 96256, 40},    {"RAW", 0, 98944}};

TEST(PartitionSearchCli, FindsEveryLostVolumeOnceAndTheSavedFileLoadsBackIntoTheSameList) {
  TempDir dir;
  const auto image = unpackFixture("parts-lost", dir).string();
  ASSERT_FALSE(image.empty());
  const std::string saved = (dir / "found.qxp").string();
  const ProcessResult search =
      runCli({"search-partitions", image, "--fs-flags", "0x1F", "--json", "--save", saved});
  ASSERT_EQ(search.exitCode, 0) << search.err;
  const auto lines = jsonLines(search.out);
  ASSERT_FALSE(lines.empty());
  // The last line is the summary, with "interrupted" and the full "partitions" list; the lines
  // before it report progress.
  const nlohmann::json& last = lines.back();
  EXPECT_FALSE(last["interrupted"].get<bool>());
  EXPECT_EQ(listedOf(last["partitions"]), kLostVolumes);
  std::size_t told = 0;
  // contains() yields a bool that adds 0 or 1, counting the progress lines that carry "found"; GE
  // allows further progress lines beyond one per volume.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) told += lines[i].contains("found");
  EXPECT_GE(told, kLostVolumes.size()) << "each partition is printed as it is found";

  // A fresh run that loads the file lists the same partitions in the same order, and a found
  // partition (the NTFS volume whose first sectors were overwritten) is analysed by its number.
  const ProcessResult tables = runCli({"--partitions-file", saved, "tables", image, "--json"});
  ASSERT_EQ(tables.exitCode, 0) << tables.err;
  const auto listed = nlohmann::json::parse(tables.out)["partitions"];
  // Equal sizes first, so the index-by-index comparison below also checks that the loaded order
  // matches the saved one.
  ASSERT_EQ(listed.size(), last["partitions"].size());
  int overwritten = -1;
  for (std::size_t i = 0; i < listed.size(); ++i) {
    for (const char* key : {"kind", "start", "count", "flags", "confidence"})
      EXPECT_EQ(listed[i][key], last["partitions"][i][key]) << i << " " << key;
    // The NTFS at start 16384 is the damaged one; its index in the list is the partition number
    // used as image@N below.
    if (listed[i]["start"] == 16384) overwritten = static_cast<int>(i);
  }
  ASSERT_GE(overwritten, 0);
  const ProcessResult analyse = runCli({"--partitions-file", saved, "analyse",
                                        image + "@" + std::to_string(overwritten), "--json", "--no-deep"});
  ASSERT_EQ(analyse.exitCode, 0) << analyse.err;
  bool mft = false;
  const auto analysed = nlohmann::json::parse(analyse.out);
  // Finding $MFT shows the volume's file table could be read, so the volume was opened despite its
  // overwritten start.
  for (const auto& entry : analysed["entries"]) mft = mft || entry["name"] == "$MFT";
  EXPECT_TRUE(mft) << "the volume is read through the backup boot sector it was found by";

  // Without the partitions file only what the disk's table holds is listed.
  const ProcessResult without = runCli({"tables", image, "--json"});
  EXPECT_EQ(nlohmann::json::parse(without.out)["partitions"].size(), 1u) << "only the table's FAT16";
}

TEST(PartitionSearchCli, TheRangeAndTheSelectionLimitTheSearch) {
  TempDir dir;
  const auto image = unpackFixture("parts-lost", dir).string();
  // 9 MiB to 12 MiB, widened by 2000 sectors each way: only the volumes starting in there.
  const ProcessResult search =
      runCli({"search-partitions", image, "--from", "9", "--to", "12", "--fs-flags", "0x03", "--json"});
  ASSERT_EQ(search.exitCode, 0) << search.err;
  const std::multiset<Listed> expected = {{"NTFS", 16384, 4095}, {"FAT32", 20480, 69632}, {"RAW", 0, 98944}};
  EXPECT_EQ(listedOf(jsonLines(search.out).back()["partitions"]), expected);
}

TEST(PartitionSearchCli, GuidTablesAreListed) {
  TempDir dir;
  const auto image = unpackFixture("gpt-disk", dir).string();
  const ProcessResult tables = runCli({"--fs-flags", "0x801F", "tables", image, "--json"});
  ASSERT_EQ(tables.exitCode, 0) << tables.err;
  const std::multiset<Listed> expected = {{"FAT16", 2048, 8192}, {"NTFS", 10240, 4095}, {"RAW", 14336, 1024}};
  EXPECT_EQ(listedOf(nlohmann::json::parse(tables.out)["partitions"]), expected);
  // mmls is used as a cross-check only when it is installed; its starts are matched as ten-digit
  // zero-padded numbers.
  if (onPath("mmls")) {
    const auto mmls = commandOutput("mmls -t gpt '" + image + "'");
    const std::string text(mmls.begin(), mmls.end());
    for (const char* start : {"0000002048", "0000010240", "0000014336"})
      EXPECT_NE(text.find(start), std::string::npos) << "mmls lists a partition at " << start << "\n" << text;
  }
}

TEST(PartitionSearchCli, CtrlCKeepsWhatWasFound) {
  TempDir dir;
  // The lost-partitions disk at the head of a sparse 64 GiB disk: its volumes are found at once,
  // and reading the rest takes long enough to be interrupted.
  const std::string image = unpackFixture("parts-lost", dir).string();
  // truncate extends the image sparsely, keeping the fixture's volumes at its head while making a
  // full scan long enough to interrupt.
  ASSERT_EQ(runProcess({"truncate", "-s", "64G", image}).exitCode, 0);
  const std::string out = (dir / "out.json").string();
  const std::string cli = (binDir() / "bravik-cli").string();
  // exec replaces the shell with the CLI, so pid is the CLI itself and SIGINT reaches it;
  // XDG_CONFIG_HOME keeps its configuration inside the temporary folder, and stdout goes to a file
  // that is read after exit.
  const std::string script = "XDG_CONFIG_HOME='" + (dir / "config").string() + "' exec '" + cli +
                             "' search-partitions '" + image + "' --fs-flags 0x1F --json > '" + out +
                             "' 2>/dev/null";
  const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // 1.5 seconds is meant to be enough for the head of the disk to be searched, but the test
  // depends on that timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A normal exit with 130 (128 plus SIGINT's 2) shows the CLI handled the interrupt itself and
  // still wrote its summary.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::ifstream in(out);
  std::stringstream text;
  text << in.rdbuf();
  const auto lines = jsonLines(text.str());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back()["interrupted"].get<bool>());
  const auto found = listedOf(lines.back()["partitions"]);
  EXPECT_EQ(found.count({"NTFS", 16384, 4095}), 1u);
  EXPECT_EQ(found.count({"HFS+", 96256, 40}), 1u);
}

// Status 1 is for files that cannot be read or written; status 2 is for refused arguments, such as
// a partition given where a disk is needed or --from after --to.
TEST(PartitionSearchCli, BadInputIsRefused) {
  TempDir dir;
  const auto image = unpackFixture("parts-lost", dir).string();
  const auto notAFile = dir / "not.qxp";
  writeFile(notAFile, {'h', 'e', 'l', 'l', 'o'});
  const ProcessResult bad = runCli({"--partitions-file", notAFile.string(), "tables", image});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("not a partitions file"), std::string::npos) << bad.err;
  EXPECT_EQ(runCli({"--partitions-file", (dir / "missing.qxp").string(), "tables", image}).exitCode, 1);
  EXPECT_EQ(runCli({"search-partitions", image + "@0"}).exitCode, 2) << "a partition is no disk";
  EXPECT_EQ(runCli({"search-partitions", image, "--from", "5", "--to", "2"}).exitCode, 2);
  EXPECT_EQ(runCli({"search-partitions", image, "--save", (dir / "no" / "such" / "f.qxp").string()}).exitCode, 1);
}

}  // namespace
}  // namespace bravik::test
