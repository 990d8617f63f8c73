// Disks that are too short, oddly sized or unreadable: bravik-cli ends with a status and a
// message, never with a crash.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/cli/CliProcess.h"
#include "tests/cli/TablesListing.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// The first `size` bytes of a fixture disk (its MBR points beyond them).
std::filesystem::path diskHead(const TempDir& dir, std::uintmax_t size) {
  const auto disk = unpackFixture("fat12-in-ntfs-entry", dir);
  if (disk.empty()) return {};
  std::filesystem::resize_file(disk, size);
  return disk;
}

TEST(CliBadDisks, EndWithoutCrashing) {
  struct Case {
    const char* name;
    std::uintmax_t size;
  } const cases[] = {{"empty", 0}, {"short-300", 300}, {"odd-1000", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const auto disk = diskHead(dir, c.size);
    ASSERT_FALSE(disk.empty());
    const bool wholeSector = c.size >= 512;

    const ProcessResult tables = runCli({"tables", disk.string(), "--json"});
    ASSERT_TRUE(tables.started);
    EXPECT_EQ(tables.signal, 0) << tables.err;
    EXPECT_GE(tables.exitCode, 0);
    if (tables.exitCode == 0) {
      // Nothing the table points to lies on the disk, so a listing must be empty.
      std::string why;
      const auto listing = parseListing(tables.out, why);
      ASSERT_TRUE(listing.has_value()) << why << "\n" << tables.out;
      EXPECT_TRUE(listing->empty());
    }

    const ProcessResult sectors = runCli({"sectors", disk.string(), "0", "1"});
    ASSERT_TRUE(sectors.started);
    EXPECT_EQ(sectors.signal, 0) << sectors.err;
    if (wholeSector) {
      EXPECT_EQ(sectors.exitCode, 0) << sectors.err;
      EXPECT_FALSE(sectors.out.empty());
    } else {
      // No sector to show: nothing is dumped, and the message says which disk ended.
      EXPECT_TRUE(sectors.out.empty()) << sectors.out;
      EXPECT_NE(sectors.err.find(disk.string()), std::string::npos) << sectors.err;
    }
  }
}

TEST(CliBadDisks, UnreadableDiskIsReportedByNameAndReason) {
  std::vector<std::string> wrapper;
  if (geteuid() == 0) {
    // Root reads any file; run the program as nobody so that the file's mode applies.
    if (!onPath("setpriv")) GTEST_SKIP() << "running as root and setpriv is not installed";
    wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    std::vector<std::string> probe = wrapper;
    probe.insert(probe.end(), {"test", "-x", (binDir() / "bravik-cli").string()});
    if (runProcess(probe).exitCode != 0) {
      GTEST_SKIP() << "user nobody cannot run " << binDir() / "bravik-cli";
    }
  }
  TempDir dir;
  const auto disk = diskHead(dir, 4096);
  ASSERT_FALSE(disk.empty());
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_exec);
  std::filesystem::permissions(disk, std::filesystem::perms::none);

  const std::string reason = std::strerror(EACCES);
  for (const auto& args : {std::vector<std::string>{"tables", disk.string(), "--json"},
                           std::vector<std::string>{"sectors", disk.string(), "0", "1"}}) {
    SCOPED_TRACE(args.front());
    const ProcessResult run = runCli(args, wrapper);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_GT(run.exitCode, 0);
    EXPECT_NE(run.err.find(disk.string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
  }
}

// A volume image cut short: an analysis that still finishes warns that files past the end
// cannot come back whole; one that stops says the image is shorter than its volume and ends
// with status 1, even when the deep analysis that follows by itself finishes.
TEST(CliBadDisks, ACutVolumeImageSaysItIsShorterThanItsVolume) {
  struct Case {
    std::uintmax_t size;
    int status;
    const char* says;
  } const cases[] = {
      {9000000, 0, "Warning: The disk or image is shorter than the volume it holds"},
      {1000000, 1, "Error: The analysis stopped: the disk or image is shorter than the volume it holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    TempDir dir;
    const auto image = unpackFixture("ntfs-files", dir);
    ASSERT_FALSE(image.empty());
    std::filesystem::resize_file(image, c.size);
    const ProcessResult run = runCli({"analyse", image.string()});
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // The whole image says nothing of the kind.
  TempDir dir;
  const auto image = unpackFixture("ntfs-files", dir);
  ASSERT_FALSE(image.empty());
  const ProcessResult run = runCli({"analyse", image.string()});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.find("shorter than the volume"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace bravik::test
