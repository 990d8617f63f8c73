#pragma once
// What can be examined: the lettered volumes, the physical disks with the partitions found in
// their tables and by searches, and at most one opened image file. Entries that go away stay in
// the lists, marked absent, so that partitions found on a disk survive its unplugging.
// Used by one thread (the user interface); each disk's partition lists have their own lock.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "base/TreeWindow.h"
#include "io/ImageInfo.h"
#include "io/VolumeInfo.h"
#include "partitions/DiskInfo.h"

namespace bravik {

class DeviceList {
 public:
  // Marks everything absent, enumerates volumes and disks, then walks every disk's tables.
  void Build();
  // Enumerates again: adds what is new, clears the absent mark of what is seen, walks the tables.
  void Refresh();

  Ref<VolumeInfo> FindVolume(char letter, bool presentOnly) const;
  Ref<DiskInfo> FindDisk(std::uint32_t number, bool presentOnly) const;
  // Replaces the opened image by `path` (shown with a shortened display name).
  Ref<ImageInfo> AddImage(const std::string& path);
  // True when a present disk has partitions found by a search.
  bool HasFoundPartitions() const;
  // Writes every disk's found partitions (present or not) to the partitions file `path`.
  ResultCode SavePartitions(const std::string& path) const;
  // Merges the partitions file `path` into the found lists of the present disks; `added` counts
  // the records that were new. Records of disks not present are skipped.
  ResultCode LoadPartitions(const std::string& path, std::uint32_t& added);
  // Run before a lettered volume is analysed, when `prompt` (the bShowMountPointPrompt setting)
  // is on. On Linux the concern is the volume itself being mounted read-write: its content may
  // change under the analysis. The user is warned (TextId::MountedReadWrite) and may cancel: false.
  bool CheckMountPoints(char letter, bool prompt) const;
  // Fills the device tree: the lettered volumes under one group, per disk a group of its table
  // partitions (of an attached image every partition, else the HFS family's) and one of the
  // partitions found by searches, then the opened image. Each item's parameter is its
  // descriptor (owned by this list). Selects `select`, else what was selected before, else
  // volume C:. Sorts every disk's found partitions.
  void FillTree(TreeWindow& tree, const SourceInfo* select = nullptr) const;
  // The descriptor an item of the device tree stands for (null for group items).
  SourceInfo* DescriptorOf(const TreeWindow& tree, TreeItem item) const;

  bool isPresent(const VolumeInfo& volume) const;
  bool isPresent(const DiskInfo& disk) const;
  // Whether the disk is a disk image file attached as a disk (its table lists every partition).
  bool isAttachedImage(const DiskInfo& disk) const;
  const std::vector<Ref<VolumeInfo>>& volumes() const { return volumes_; }
  const std::vector<Ref<DiskInfo>>& disks() const { return disks_; }
  const std::vector<Ref<ImageInfo>>& images() const { return images_; }
  // The device path behind a volume's letter, as the last enumeration saw it.
  std::string volumeDevicePath(char letter) const;

 private:
  void enumerateVolumes(bool refresh);
  void enumerateDisks(bool refresh);
  void walkTables();

  std::vector<Ref<VolumeInfo>> volumes_;
  std::vector<Ref<DiskInfo>> disks_;
  std::vector<Ref<ImageInfo>> images_;
  std::vector<std::pair<char, std::string>> volumePaths_;
  // The numbers of the disks that are attached image files, as the last enumeration saw them.
  std::vector<std::uint32_t> imageDisks_;
  // 26 letters A..Z, then disks 0..31; true: not seen in the last enumeration.
  std::array<bool, 58> absent_{};
};

// The image path as the device tree shows it: a long path keeps its first folder and its file
// name with "..." between them.
std::string shortenedImageName(const std::string& path);

// The file-system kind and name a volume shows for libblkid's type name.
std::uint32_t volumeKindOf(const std::string& blkidType);
std::string volumeFileSystemName(const std::string& blkidType);

}  // namespace bravik
