/*
 * Tests two checks made before a recovery writes anything: whether a path lies on a given block
 * device, and whether the output folder may be used or created. `freshFolder` and `deviceOf` set
 * up a clean temporary folder and read its device number with `stat`. The device tests compare
 * that number against `pathLiesOnDevice`, including paths that do not exist yet and a whole disk
 * found through sysfs. The last test runs `confirmOutputFolder` with a `ScriptedPrompter` whose
 * queued answers stand in for the user, and checks which prompts were shown.
 */
#include "recovery/OutputFolderCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "services/ResourceLibrary.h"
#include "io/ImageInfo.h"
#include "platform/DeviceOfPath.h"
#include "tests/recovery/RecoveryTree.h"

namespace bravik::test {
namespace {

// Anything left from an earlier run is removed first, so every test starts from an empty folder.
std::filesystem::path freshFolder(const char* name) {
  const auto folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Yields 0 when `stat` fails; the tests treat 0 as "no device", which is why the first test
// asserts a nonzero number before using it.
std::uint64_t deviceOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

TEST(DeviceOfPath, FindsTheDeviceOfAPathOrOfItsNearestExistingParent) {
  const auto folder = freshFolder("bravik-device-of-path");
  const std::uint64_t device = deviceOf(folder);
  ASSERT_NE(device, 0u);
  EXPECT_TRUE(platform::pathLiesOnDevice(folder.string(), device));
  // None of these three levels exists, so the test expects the check to climb to the folder, which
  // does exist, and match its device.
  EXPECT_TRUE(platform::pathLiesOnDevice((folder / "not" / "yet" / "made").string(), device));
  // Neither a neighbouring number nor 0 may match, so a match is never just "any device".
  EXPECT_FALSE(platform::pathLiesOnDevice(folder.string(), device + 1));
  EXPECT_FALSE(platform::pathLiesOnDevice(folder.string(), 0));
}

TEST(DeviceOfPath, AFolderOnAPartitionLiesOnTheWholeDisk) {
  // Needs a root file system on a partition of a real disk, which containers do not have.
  const std::uint64_t rootDevice = deviceOf("/");
  // The sysfs entry for a block device is named "major:minor" and leads to that device's folder.
  const std::string sysfs = "/sys/dev/block/" + std::to_string(major(rootDevice)) + ":" +
                            std::to_string(minor(rootDevice));
  std::error_code error;
  const auto partition = std::filesystem::canonical(sysfs, error);
  // Only a partition's sysfs folder holds a "partition" entry; elsewhere there is no whole disk to
  // test against, so the test is skipped rather than failed.
  if (error || !std::filesystem::exists(partition / "partition"))
    GTEST_SKIP() << "/ is not on a disk partition here";
  // The partition's parent folder is the whole disk, whose "dev" file holds its own "major:minor".
  std::ifstream diskFile(partition.parent_path() / "dev");
  unsigned majorNumber = 0, minorNumber = 0;
  // The colon is read into a char only to step over it.
  char colon = 0;
  ASSERT_TRUE(diskFile >> majorNumber >> colon >> minorNumber);
  // "/" lies on a partition, yet the whole disk's number must count as its device as well.
  EXPECT_TRUE(platform::pathLiesOnDevice("/", makedev(majorNumber, minorNumber)));
}

TEST(OutputFolderCheck, AMissingFolderIsCreatedOnlyWhenTheUserAgrees) {
  // Loads the texts that `resourceText` returns, for the comparison at the end.
  resources().load();
  const auto folder = freshFolder("bravik-output-check");
  // An image file is no block device: nothing is asked about the device.
  const std::string imagePath = (folder / "disk.img").string();
  // The 4096 zero bytes only give the image some content.
  std::ofstream(imagePath) << std::string(4096, '\0');
  auto image = makeRef<ImageInfo>(imagePath, "disk.img");
  EXPECT_EQ(sourceDeviceNumber(*image), 0u);

  ScriptedPrompter prompter;
  // The folder exists and there is no source device, so it is accepted without any prompt.
  EXPECT_TRUE(confirmOutputFolder(folder.string(), *image, prompter));
  EXPECT_TRUE(prompter.shown.empty());

  const std::string missing = (folder / "out").string();
  prompter.boxAnswers = {PromptAnswer::No};
  // A No answer makes the check fail; because nothing is created, the next call prompts again for
  // the same missing folder.
  EXPECT_FALSE(confirmOutputFolder(missing, *image, prompter));
  prompter.boxAnswers = {PromptAnswer::Yes};
  EXPECT_TRUE(confirmOutputFolder(missing, *image, prompter));
  // One prompt for each of the two calls on the missing folder.
  ASSERT_EQ(prompter.shown.size(), 2u);
  EXPECT_EQ(prompter.shown[0], resourceText(61215));
}

}  // namespace
}  // namespace bravik::test
