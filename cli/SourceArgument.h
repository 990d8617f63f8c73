#pragma once
// The forms in which the command line names something to read:
//   X:        a lettered volume
//   disk:N    physical disk N (the machine's disks, then the images attached with --attach-disk)
//   disk:N:P  partition P of disk N, as `tables` lists it
//   a path    an image file or block device
#include <cstdint>
#include <string>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "io/SourceInfo.h"

namespace bravik::cli {

struct SourceArgument {
  enum class Form { Volume, Disk, DiskPartition, Path } form = Form::Path;
  char letter = 0;
  std::uint32_t disk = 0;
  std::uint32_t partition = 0;
  std::string path;
};

// Parses `text`; false when it looks like a volume or disk form but is malformed.
bool parseSourceArgument(const std::string& text, SourceArgument& argument);

// The descriptor a argument names. For a path: taken as a whole disk when `pathAsDisk` (it is
// attached as the next disk), else as an image file. For disk:N:P the disk's tables are walked
// with `scanFlags`. Null with `error` (a message) when it names nothing readable.
Ref<SourceInfo> resolveSource(const SourceArgument& argument, bool pathAsDisk, std::uint32_t scanFlags,
                              std::string& error);

}  // namespace bravik::cli
