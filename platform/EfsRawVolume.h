#pragma once
// Restoring encrypted NTFS files on Linux. Linux has no raw-encryption import call; an NTFS
// volume mounted by ntfs-3g with the option `efs_raw` takes one instead: a file's raw
// (encrypted) data is written as the file's content, followed by two bytes giving how many of
// the last 512-byte block's bytes are padding, and then the extended attribute
// "user.ntfs.efsinfo" receives the $EFS attribute. Setting it adds the attribute, trims the data
// by the padding and marks the file and its data encrypted, so the file is the one Windows
// restores from the same backup, readable by whoever holds its keys.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/ResultCode.h"
#include "platform/WriteOnlyFile.h"

namespace bravik::platform {

// Whether `path` (or, when it does not exist yet, its nearest existing folder) lies on an NTFS
// volume that ntfs-3g serves with `efs_raw`: the mount holding it is a FUSE mount whose options
// in the mount table, or the command line of the ntfs-3g process serving it, include efs_raw
// (ntfs-3g does not list its own options in the mount table).
bool onEfsRawVolume(const std::string& path, const std::string& mountTable = "/proc/self/mounts",
                    const std::string& processes = "/proc");

// One encrypted file being restored. REQUIRES: one thread; create, writes, then finish.
class EfsRawTarget {
 public:
  // Replaces `path` (an existing file is removed first) by a new, empty file.
  ResultCode create(const std::string& path);
  ResultCode write(std::string_view rawData) { return file_.write(rawData); }
  // Ends the raw data (`padding` bytes of its last block are not the file's), closes the file,
  // attaches `metadata` as the $EFS attribute and checks that the file is now encrypted.
  ResultCode finish(std::uint32_t padding, const std::vector<std::uint8_t>& metadata);
  // Removes a file that could not be restored.
  void discard();

 private:
  std::string path_;
  WriteOnlyFile file_;
};

}  // namespace bravik::platform
