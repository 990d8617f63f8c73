// The device list and volume letters on real loop devices: a fixture volume attached with
// losetup appears as a lettered volume and as a disk, and can be analysed by its letter.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// A loop device over a file, detached at the end.
class LoopDevice {
 public:
  // losetup --show prints the attached device's name; only its first line is kept. On failure
  // device_ stays empty and why_ holds losetup's stderr for the skip message.
  explicit LoopDevice(const std::string& file) {
    const ProcessResult r = runProcess({"losetup", "--find", "--show", file});
    if (r.exitCode == 0 && !r.out.empty()) device_ = r.out.substr(0, r.out.find('\n'));
    why_ = r.err;
  }
  // A failed attach leaves device_ empty, so nothing is detached.
  ~LoopDevice() {
    if (!device_.empty()) runProcess({"losetup", "--detach", device_});
  }
  const std::string& device() const { return device_; }
  const std::string& why() const { return why_; }

 private:
  std::string device_;
  std::string why_;
};

TEST(CliDevices, LoopDevicesAreVolumesAndDisks) {
  if (geteuid() != 0) GTEST_SKIP() << "attaching loop devices needs root";
  if (!onPath("losetup")) GTEST_SKIP() << "losetup is not installed";
  TempDir dir;
  const auto volume = unpackFixture("ntfs-files", dir);
  ASSERT_FALSE(volume.empty());
  LoopDevice loop(volume.string());
  // A refused attach skips the test instead of failing it.
  if (loop.device().empty()) GTEST_SKIP() << "no loop device could be attached: " << loop.why();

  const ProcessResult devices = runCli({"devices", "--json"});
  ASSERT_EQ(devices.exitCode, 0) << devices.err;
  const auto listing = nlohmann::json::parse(devices.out);
  std::string letter;
  // The volume whose device is the loop device gives the letter; with no such volume the letter
  // stays empty and the assertion below fails.
  for (const auto& v : listing["volumes"])
    if (v["device"] == loop.device()) letter = v["letter"];
  ASSERT_FALSE(letter.empty()) << devices.out;
  bool disk = false;
  for (const auto& d : listing["disks"])
    disk = disk || d["name"].get<std::string>().find(loop.device()) != std::string::npos;
  EXPECT_TRUE(disk) << devices.out;

  // The letter names the volume for an analysis.
  const ProcessResult analysis = runCli({"analyse", letter, "--json", "--no-deep"});
  ASSERT_EQ(analysis.exitCode, 0) << analysis.err;
  const auto entries = nlohmann::json::parse(analysis.out)["entries"];
  // The letter alone stands for the source; more than 10 entries shows the volume was really read.
  EXPECT_GT(entries.size(), 10u);
}

TEST(CliDevices, AttachedImagesAreListedAsDisks) {
  TempDir dir;
  const auto image = unpackFixture("apple-map", dir);
  ASSERT_FALSE(image.empty());
  // --attach-disk comes before the command, and the image is expected as the last disk in the
  // listing.
  const ProcessResult devices = runCli({"--attach-disk", image.string(), "devices", "--json"});
  ASSERT_EQ(devices.exitCode, 0) << devices.err;
  const auto listing = nlohmann::json::parse(devices.out);
  const auto& disks = listing["disks"];
  ASSERT_FALSE(disks.empty());
  const auto& last = disks.back();
  EXPECT_NE(last["name"].get<std::string>().find(image.string()), std::string::npos);
  EXPECT_EQ(last["partitions"].size(), 2u) << "the HFS+ and HFS partitions of the Apple map";
}

TEST(CliDevices, UsageErrorsAndMissingSourcesHaveTheirExitCodes) {
  // Exit code 2 for usage errors (no source, unknown command), 1 for a source that cannot be
  // opened, such as a missing file or disk 999.
  EXPECT_EQ(runCli({"analyse"}).exitCode, 2);
  EXPECT_EQ(runCli({"no-such-command"}).exitCode, 2);
  TempDir dir;
  EXPECT_EQ(runCli({"analyse", (dir / "missing.img").string()}).exitCode, 1);
  EXPECT_EQ(runCli({"analyse", "disk:999:0"}).exitCode, 1);
}

}  // namespace
}  // namespace bravik::test
