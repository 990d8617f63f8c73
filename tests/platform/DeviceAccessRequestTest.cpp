#include "platform/DeviceAccessRequest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/ReadOnlyDevice.h"
#include "tests/support/Fixtures.h"

namespace bravik::platform {
namespace {

constexpr ResultCode kAccessDenied = 5;

// Removes the installed request when a test ends, however it ends.
struct InstalledRequest {
  explicit InstalledRequest(DeviceAccessRequest request) { setDeviceAccessRequest(std::move(request)); }
  ~InstalledRequest() { setDeviceAccessRequest({}); }
};

// Only a descriptor open for reading alone is taken; a writable one is closed and refused.
TEST(DeviceAccessRequest, TakesOnlyReadOnlyDescriptors) {
  test::TempDir dir;
  const std::string file = (dir / "device").string();
  test::writeFile(file, {1, 2, 3});
  ResultCode error = 0;
  EXPECT_EQ(requestDeviceAccess(file, error), -1);
  EXPECT_EQ(error, kAccessDenied);

  struct Case {
    int flags;
    bool taken;
  };
  for (const Case c : {Case{O_RDONLY, true}, Case{O_RDWR, false}, Case{O_WRONLY, false}}) {
    int handed = -1;
    InstalledRequest request([&](const std::string& path, ResultCode&) {
      handed = ::open(path.c_str(), c.flags | O_CLOEXEC);
      return handed;
    });
    const int fd = requestDeviceAccess(file, error);
    ASSERT_GE(handed, 0);
    if (c.taken) {
      EXPECT_EQ(fd, handed);
      EXPECT_EQ(error, 0);
      EXPECT_TRUE(isReadOnlyDescriptor(fd));
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1) << c.flags;
      EXPECT_EQ(error, kAccessDenied);
      EXPECT_EQ(::fcntl(handed, F_GETFD), -1) << "the writable descriptor is closed";
    }
  }

  // The service's own refusal is passed on.
  InstalledRequest refusing([](const std::string&, ResultCode& failure) {
    failure = 1223;
    return -1;
  });
  EXPECT_EQ(requestDeviceAccess(file, error), -1);
  EXPECT_EQ(error, 1223u);
}

// A block device in /dev, or empty when the machine shows none.
std::string someBlockDevice() {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/block", failure)) {
    const std::string node = "/dev/" + entry.path().filename().string();
    struct stat st {};
    if (::stat(node.c_str(), &st) == 0 && S_ISBLK(st.st_mode) && (st.st_mode & S_IROTH) == 0)
      return node;
  }
  return {};
}

// Child process results, one bit per failed check.
enum ChildFailure : int {
  NotDenied = 1,
  NotAsked = 2,
  NotOpened = 4,
  WrongDeviceTaken = 8,
  FileAsked = 16,
};

// Runs as an unprivileged user: opening a block device is denied, so the request is asked and
// its descriptor read; a descriptor of another device is refused; a denied plain file is never
// asked for, since no service opens files.
int checkAsUnprivilegedUser(const std::string& device, int deviceFd, const std::string& file) {
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 64;
  int failures = 0;
  if (::open(device.c_str(), O_RDONLY) >= 0 || errno != EACCES) failures |= NotDenied;
  int asked = 0;
  int handOut = deviceFd;
  setDeviceAccessRequest([&](const std::string& path, ResultCode&) {
    ++asked;
    return path == device ? ::dup(handOut) : -1;
  });
  ResultCode error = 0;
  std::unique_ptr<ReadOnlyDevice> opened = openReadOnly(device, error);
  if (asked != 1) failures |= NotAsked;
  if (!opened || !opened->isBlockDevice() || error != 0) failures |= NotOpened;

  handOut = ::open("/dev/null", O_RDONLY);
  if (openReadOnly(device, error) || error != kAccessDenied) failures |= WrongDeviceTaken;

  asked = 0;
  if (openReadOnly(file, error) || asked != 0 || error != kAccessDenied) failures |= FileAsked;
  return failures;
}

TEST(DeviceAccessRequest, ADeniedBlockDeviceIsAskedForAndAFileIsNot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hold a device open before becoming another user";
  const std::string device = someBlockDevice();
  if (device.empty()) GTEST_SKIP() << "no block device that other users may not read";
  test::TempDir dir;
  const std::string file = (dir / "image").string();
  test::writeFile(file, {1});
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const int deviceFd = ::open(device.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(deviceFd, 0) << device;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(checkAsUnprivilegedUser(device, deviceFd, file));
  ::close(deviceFd);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status) << " on " << device;
}

}  // namespace
}  // namespace bravik::platform
