#pragma once
// Where block devices are mounted, from the system's mount table.
#include <string>
#include <vector>

namespace bravik::platform {

struct MountEntry {
  std::string device;
  std::string mountPoint;
  bool readWrite = false;
};

// The mounts of `device` (compared after resolving symbolic links).
std::vector<MountEntry> mountsOf(const std::string& device,
                                 const std::string& mountTable = "/proc/self/mounts");

}  // namespace bravik::platform
