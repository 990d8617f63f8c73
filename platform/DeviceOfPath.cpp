#include "platform/DeviceOfPath.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace bravik::platform {

namespace {

// Device stacks are shallow; these bound the walk over sysfs whatever it holds.
constexpr int kMaxStackDevices = 64;
constexpr int kMaxParentFolders = 4096;

std::string sysfsFolder(dev_t device) {
  return "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
}

// Reads a "major:minor" file of sysfs; 0 when it cannot be read.
dev_t readDeviceFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  unsigned majorNumber = 0, minorNumber = 0;
  char colon = 0;
  if (!(in >> majorNumber >> colon >> minorNumber) || colon != ':') return 0;
  return makedev(majorNumber, minorNumber);
}

// The devices `device` is built from: the whole disk of a partition and the members ("slaves")
// of a mapped device.
std::vector<dev_t> devicesBelow(dev_t device) {
  std::vector<dev_t> below;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::canonical(sysfsFolder(device), error);
  if (error) return below;
  if (std::filesystem::exists(folder / "partition", error)) {
    if (const dev_t disk = readDeviceFile(folder.parent_path() / "dev")) below.push_back(disk);
  }
  for (std::filesystem::directory_iterator it(folder / "slaves", error), end; !error && it != end;
       it.increment(error)) {
    if (const dev_t member = readDeviceFile(it->path() / "dev")) below.push_back(member);
  }
  return below;
}

}  // namespace

bool pathLiesOnDevice(const std::string& path, std::uint64_t device) {
  if (device == 0 || path.empty()) return false;
  std::filesystem::path existing = std::filesystem::absolute(path);
  struct stat st {};
  for (int up = 0; ::stat(existing.c_str(), &st) != 0; ++up) {
    if (up >= kMaxParentFolders || existing == existing.root_path()) return false;
    existing = existing.parent_path();
  }
  std::vector<dev_t> pending{st.st_dev};
  for (int seen = 0; !pending.empty() && seen < kMaxStackDevices; ++seen) {
    const dev_t next = pending.back();
    pending.pop_back();
    if (static_cast<std::uint64_t>(next) == device) return true;
    for (dev_t below : devicesBelow(next)) pending.push_back(below);
  }
  return false;
}

}  // namespace bravik::platform
