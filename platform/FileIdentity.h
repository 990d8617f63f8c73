#pragma once
// Whether two paths name the same file or device, for the refusal to write an image over what it
// is read from.
#include <cstdint>
#include <string>

namespace bravik::platform {

struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0;       // the file system holding it (st_dev)
  std::uint64_t inode = 0;
  std::uint64_t blockDevice = 0;  // st_rdev of a block device, else 0
};

// What `path` names, following links; exists is false when nothing is there.
FileIdentity fileIdentity(const std::string& path);

// True when both exist and are the same file, or the same block device.
bool sameFile(const FileIdentity& a, const FileIdentity& b);

}  // namespace bravik::platform
