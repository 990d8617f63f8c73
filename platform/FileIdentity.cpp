/*
 * Identifies a path by its stat record, and sameFile compares two such records.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace bravik::platform {

FileIdentity fileIdentity(const std::string& path) {
  FileIdentity identity;
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return identity;
  identity.exists = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  if (S_ISBLK(info.st_mode)) identity.blockDevice = info.st_rdev;
  return identity;
}

bool sameFile(const FileIdentity& a, const FileIdentity& b) {
  if (!a.exists || !b.exists) return false;
  // Device nodes compare by the device they stand for, so two nodes for one disk match, while a
  // block device never matches a regular file.
  if (a.blockDevice != 0 || b.blockDevice != 0) return a.blockDevice == b.blockDevice;
  return a.device == b.device && a.inode == b.inode;
}

}  // namespace bravik::platform
