// The command line on a simulated Windows 9x system: a disk read through the QXIO driver and a
// volume read through VWIN32 list what the same images list when read directly.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ctime>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

ProcessResult runSim9x(const std::string& kind, const std::string& disks, const std::string& volumes,
                       const std::vector<std::string>& args) {
  TempDir settings;
  std::vector<std::string> argv = {"env", "XDG_CONFIG_HOME=" + settings.path().string(), "BRAVIK_SIM9X_KIND=" + kind,
                                   "BRAVIK_SIM9X_DISKS=" + disks, "BRAVIK_SIM9X_VOLUMES=" + volumes,
                                   (binDir() / "bravik-cli-sim9x").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv);
}

nlohmann::json jsonOf(const ProcessResult& run, const char* key) {
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json parsed = nlohmann::json::parse(run.out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << run.out;
  return parsed.is_discarded() ? nlohmann::json() : parsed[key];
}

// The listing of an analysis without the times of the folders the analysis makes itself (the root,
// the pseudo-folders), which are those of the run: times from an hour ago on.
nlohmann::json entriesOf(const ProcessResult& run) {
  const std::time_t hourAgo = std::time(nullptr) - 3600;
  char since[32];
  std::strftime(since, sizeof since, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&hourAgo));
  nlohmann::json entries = jsonOf(run, "entries");
  for (auto& entry : entries) {
    if (entry.value("type", "") != "folder" || entry.value("created", "") < since) continue;
    entry.erase("created");
    entry.erase("modified");
  }
  return entries;
}

// Partitions without their display names, which name the disk they were found on.
nlohmann::json withoutNames(nlohmann::json partitions) {
  for (auto& p : partitions) p.erase("name");
  return partitions;
}

class Win9xCli : public ::testing::TestWithParam<const char*> {};

// The driver path is the same on both 9x kinds; the disk tests take the later one.
TEST(Win9xCliDisk, TablesOfADriverDiskMatchTheImage) {
  TempDir dir;
  const auto disk = unpackFixture("mbr-primaries", dir);
  ASSERT_FALSE(disk.empty());
  const nlohmann::json direct = jsonOf(runCli({"tables", disk.string(), "--json"}), "partitions");
  ASSERT_FALSE(direct.empty());
  // Record 0 is a CD-ROM, so the disk is record 1.
  const nlohmann::json simulated =
      jsonOf(runSim9x("extended", "cdrom," + disk.string(), "", {"tables", "disk:1", "--json"}), "partitions");
  EXPECT_EQ(withoutNames(simulated), withoutNames(direct));
  const ProcessResult cdrom = runSim9x("extended", "cdrom," + disk.string(), "", {"tables", "disk:0"});
  EXPECT_EQ(cdrom.exitCode, 1) << cdrom.out;
}

TEST_P(Win9xCli, AnalysisOfAVwin32VolumeMatchesTheImage) {
  TempDir dir;
  const auto fat = unpackFixture("fat16-files", dir);
  ASSERT_FALSE(fat.empty());
  const std::vector<std::string> options = {"--json", "--no-deep", "--no-chance"};
  std::vector<std::string> direct = {"analyse", fat.string()}, simulated = {"analyse", "D:"};
  direct.insert(direct.end(), options.begin(), options.end());
  simulated.insert(simulated.end(), options.begin(), options.end());
  const nlohmann::json expected = entriesOf(runCli(direct));
  ASSERT_GT(expected.size(), 3u);
  EXPECT_EQ(entriesOf(runSim9x(GetParam(), "", "D=" + fat.string(), simulated)), expected);
}

TEST(Win9xCliDisk, AnalysisOfADriverDiskPartitionMatchesTheImage) {
  TempDir dir;
  const auto disk = unpackFixture("mbr-primaries", dir);
  ASSERT_FALSE(disk.empty());
  const nlohmann::json expected = entriesOf(runCli({"analyse", disk.string() + "@1", "--json", "--no-deep", "--no-chance"}));
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(entriesOf(runSim9x("extended", "cdrom," + disk.string(), "",
                               {"analyse", "disk:1:1", "--json", "--no-deep", "--no-chance"})),
            expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, Win9xCli, ::testing::Values("extended", "base"));

}  // namespace
}  // namespace bravik::test
