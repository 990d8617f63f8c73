/*
 * Decides whether an image path would land on the source being imaged. That is so when the path
 * lies on the source's device, or when it names one of the files the source reads.
 */
#include "app/ImageTargetCheck.h"

#include <vector>

#include "io/ImageInfo.h"
#include "io/SplitImageList.h"
#include "partitions/DiskInfo.h"
#include "platform/DeviceOfPath.h"
#include "platform/DiskNamespace.h"
#include "platform/FileIdentity.h"
#include "recovery/OutputFolderCheck.h"

namespace bravik {

namespace {

// The files the source reads: an image file (with a split image's parts), or the image file
// attached as the disk a disk or partition lies on.
std::vector<std::string> filesBehind(SourceInfo& source) {
  std::vector<std::string> files;
  std::uint32_t disk = 0;
  switch (source.Kind()) {
    case SourceKind::Image: {
      const std::string& path = static_cast<const ImageInfo&>(source).path();
      files.push_back(path);
      SplitImageList list;
      // A split image's parts are added only when its list reads without error; otherwise only the
      // named file counts.
      if (imageFormatOf(path) == ImageFormat::Split && readSplitImageList(path, list) == 0)
        files.insert(files.end(), list.partPaths.begin(), list.partPaths.end());
      return files;
    }
    case SourceKind::Disk: disk = static_cast<const DiskInfo&>(source).number(); break;
    case SourceKind::Partition: disk = static_cast<const PartitionInfo&>(source).diskNumber(); break;
    // A volume adds no file here, so only the device test in imageOntoSource covers it.
    case SourceKind::Volume: return files;
  }
  platform::DiskEntry entry;
  // The disk's device path is compared as a file; a disk number that findDisk does not know adds
  // nothing.
  if (platform::findDisk(disk, entry)) files.push_back(entry.devicePath);
  return files;
}

}  // namespace

bool imageOntoSource(const std::string& imagePath, SourceInfo& source) {
  const std::uint64_t device = sourceDeviceNumber(source);
  const platform::FileIdentity target = platform::fileIdentity(imagePath);
  // A device number of 0 skips the device test; otherwise either the path lying on that device or
  // the target's own block device matching counts as a hit.
  if (device != 0 && (platform::pathLiesOnDevice(imagePath, device) || target.blockDevice == device)) return true;
  for (const std::string& file : filesBehind(source)) {
    if (platform::sameFile(target, platform::fileIdentity(file))) return true;
  }
  return false;
}

}  // namespace bravik
