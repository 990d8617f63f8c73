#pragma once
// Opening a source by the name a user gives it, the one way for both front ends. The forms:
//   X:        a lettered volume
//   disk:N    physical disk N (the machine's whole disks, then the attached images)
//   disk:N:P  partition P of disk N, numbered as the disk's table listing numbers them
//   PATH@P    partition P of the image file or block device PATH, numbered the same way; a file
//             whose own name ends in "@digits" is that file when it exists
//   PATH      an image file or block device
// A PATH whose first sectors show no file system of its own (a whole-disk image or block device)
// is examined as a disk: it becomes a physical disk unless it is one already, and its tables are walked. Its one
// analysable partition is the volume; with several, the caller is told to choose.
#include <cstdint>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "io/ImageInfo.h"
#include "io/SourceInfo.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionInfo.h"

namespace bravik {

struct SourceName {
  enum class Form { Volume, Disk, DiskPartition, Path, PathPartition } form = Form::Path;
  char letter = 0;
  std::uint32_t disk = 0;
  std::uint32_t partition = 0;
  std::string path;
};

// Parses `text`; false when it is empty or looks like a volume or disk form but is malformed.
// Whether a PATH ending in "@digits" exists as a file decides between Path and PathPartition.
bool parseSourceName(const std::string& text, SourceName& name);

struct OpenedSource {
  enum class Outcome {
    Opened,             // `descriptor` is set
    Missing,            // no such volume, disk or partition
    Unreadable,         // the disk cannot be opened or its tables read: `error`
    NoFileSystem,       // a path with no file system of its own and none in its tables
    SeveralPartitions,  // a path with several analysable partitions: `disk` lists them
    ClusterRefused,     // a raw area's cluster size does not suit the source's sectors
  } outcome = Outcome::Missing;
  Ref<SourceInfo> descriptor;
  Ref<DiskInfo> disk;  // the disk whose tables were walked, if any
  std::vector<Ref<PartitionInfo>> choices;  // the analysable partitions, for SeveralPartitions
  ResultCode error = 0;
  std::string message;  // what went wrong, naming the source; empty when opened
};

// The outcome Opened for `descriptor` (and the disk whose tables were walked, if any).
OpenedSource openedSource(Ref<SourceInfo> descriptor, Ref<DiskInfo> disk = nullptr);

// "cannot open <what>: <reason>".
std::string openFailureText(const std::string& what, ResultCode error);

// The physical disk that the image file or block device at `path` is: a machine disk or an
// attached image of that file, else `path` attached as the next disk.
Ref<DiskInfo> diskOfPath(const std::string& path);

// Walks `disk`'s tables with `scanFlags` into its found list (sorted, as listed to the user).
// Unreadable with the open or walk error otherwise.
OpenedSource listTables(const Ref<DiskInfo>& disk, std::uint32_t scanFlags);

// The descriptor `name` names as it reads: a PATH is an image file, or a disk when `pathAsDisk`.
OpenedSource resolveSourceName(const SourceName& name, bool pathAsDisk, std::uint32_t scanFlags);

// The volume to analyse for `name`: as resolveSourceName, except that a PATH that no analyser
// accepts is examined as a disk (see above).
OpenedSource openVolume(const SourceName& name, std::uint32_t scanFlags);

// The volume an image entry of the windowed program stands for, as openVolume decides for a PATH.
OpenedSource openImageVolume(const Ref<ImageInfo>& image, std::uint32_t scanFlags);

}  // namespace bravik
