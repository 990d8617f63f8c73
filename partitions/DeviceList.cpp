/*
 * Builds and refreshes the device lists from the platform's volume and disk enumerations. It keeps
 * one presence flag per letter and per low disk number, and reads each present disk's partition
 * tables through a temporary descriptor. Both enumerations reset and set their own range of
 * `absent_` before walkTables consults it. The tree stores raw descriptor addresses as item
 * parameters. DescriptorOf turns one back into a pointer only when it matches a descriptor still
 * held here, so a stale parameter yields null.
 */
#include "partitions/DeviceList.h"

#include <algorithm>
#include <cctype>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/SizeText.h"
#include "base/TextFormat.h"
#include "io/DiskSource.h"
#include "partitions/PartitionTableScan.h"
#include "partitions/PartitionsFile.h"
#include "platform/DiskNamespace.h"
#include "platform/MountTable.h"
#include "platform/VolumeNamespace.h"

namespace bravik {

namespace {

// Flags 0 to 25 are the letters; disk flags start at this index.
constexpr std::size_t kLetterFlags = 26;
// Disks at or above this number have no flag, and isPresent treats them as always present.
constexpr std::uint32_t kTrackedDisks = 32;
// The disk namespace is listed up to this number.
constexpr std::uint32_t kMaxDisks = 64;
// Every file-system family.
constexpr std::uint32_t kImagePartitionFlags = kScanNtfs | kScanFat32 | kScanFat16 | kScanFat12 | kScanHfs;

bool isSlash(char c) { return c == '/' || c == '\\'; }

}  // namespace

std::uint32_t volumeKindOf(const std::string& type) {
  if (type == "ntfs" || type == "ntfs3") return FsNtfs;
  if (type == "vfat" || type == "msdos") return FsFat;
  if (type == "hfsplus" || type == "hfs") return FsHfs;
  return FsUnknown;
}

std::string volumeFileSystemName(const std::string& type) {
  switch (volumeKindOf(type)) {
    case FsNtfs: return "NTFS";
    case FsFat: return "FAT";
    case FsHfs: return type == "hfs" ? "HFS" : "HFS+";
    default: break;
  }
  if (type.empty()) return resourceText(TextId::UnknownFileSystem);
  std::string upper = type;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return upper;
}

std::string shortenedImageName(const std::string& path) {
  const std::size_t length = path.size();
  // The first separator at or after index 8 ends the kept head, and the last separator before the
  // final 8 characters starts the kept tail. Example: "/home/user/images/disk.img" gives i = 10
  // and j = 17, so the result is "/home/user/.../disk.img".
  std::size_t i = 8;
  while (i < length && !isSlash(path[i])) ++i;
  // A path with no separator at or after index 8 is returned whole.
  if (i >= length || length < 8) return path;
  std::size_t j = length - 8;
  while (j > i && !isSlash(path[j])) --j;
  // When head and tail meet there is nothing to cut, and the path stays as it is.
  if (i < j) return path.substr(0, i + 1) + "..." + path.substr(j);
  return path;
}

void DeviceList::Build() {
  absent_.fill(true);
  enumerateVolumes(false);
  enumerateDisks(false);
  walkTables();
}

void DeviceList::Refresh() {
  // Unlike Build, passes refresh = true, so volumes and disks already listed keep their
  // descriptors and are not added twice.
  enumerateVolumes(true);
  enumerateDisks(true);
  walkTables();
}

void DeviceList::enumerateVolumes(bool refresh) {
  // Only the letter range is reset here; the disk range belongs to enumerateDisks.
  std::fill(absent_.begin(), absent_.begin() + kLetterFlags, true);
  volumePaths_.clear();
  for (const platform::VolumeEntry& entry : platform::letteredVolumes()) {
    // An entry without a letter A to Z has no flag and is left out entirely.
    if (entry.letter < 'A' || entry.letter > 'Z') continue;
    volumePaths_.emplace_back(entry.letter, entry.devicePath);
    const std::size_t flag = static_cast<std::size_t>(entry.letter - 'A');
    // On refresh, a letter already listed keeps its descriptor and is only marked present again.
    // presentOnly = false lets FindVolume find it while it is still marked absent.
    if (refresh && FindVolume(entry.letter, false)) {
      absent_[flag] = false;
      continue;
    }
    const std::string label = entry.label.empty() ? resourceText(TextId::NoLabel) : entry.label;
    // The device path follows, so that a user can tell which device a letter stands for.
    const std::string name =
        formatText(resourceText(TextId::VolumeName), {label, entry.letter, volumeFileSystemName(entry.fsType),
                                         sizeText1(static_cast<double>(entry.sizeBytes))}) +
        " " + entry.devicePath;
    // Descriptors are only appended; nothing here removes them from volumes_, they only lose their
    // present mark.
    volumes_.push_back(makeRef<VolumeInfo>(entry.letter, name, entry.removable, volumeKindOf(entry.fsType)));
    absent_[flag] = false;
  }
}

void DeviceList::enumerateDisks(bool refresh) {
  std::fill(absent_.begin() + kLetterFlags, absent_.end(), true);
  const std::vector<platform::DiskEntry> entries = platform::physicalDisks();
  imageDisks_.clear();
  // Numbers are positions in the namespace; a disk that cannot be opened (no permission, no
  // medium) is left out without hiding the disks after it, attached images included.
  for (std::uint32_t number = 0; number < entries.size() && number < kMaxDisks; ++number) {
    ResultCode error = 0;
    if (!platform::openReadOnly(entries[number].devicePath, error)) continue;
    // Disks 32 to 63 are listed but have no flag.
    if (number < kTrackedDisks) absent_[kLetterFlags + number] = false;
    if (entries[number].attachedImage) imageDisks_.push_back(number);
    if (refresh && FindDisk(number, false)) continue;
    // The disk-name text for the number, then the model in parentheses, or the device path when
    // the model is empty.
    std::string name = formatText(resourceText(TextId::DiskName), {number});
    const std::string& detail = entries[number].model.empty() ? entries[number].devicePath : entries[number].model;
    name = formatText("%s (%s)", {name, detail});
    disks_.push_back(makeRef<DiskInfo>(number, name));
  }
}

void DeviceList::walkTables() {
  for (const Ref<DiskInfo>& disk : disks_) {
    if (!isPresent(*disk)) continue;
    // Cleared before the scan, so a failed open or scan leaves an empty table rather than the
    // previous one.
    disk->SetTable({});
    // A fresh unnamed descriptor collects the scan's results, so the listed disk's found
    // partitions are untouched; its table is replaced by what the probe found.
    auto probe = makeRef<DiskInfo>(disk->number(), "");
    Ref<SectorSource> source = probe->CreateSource();
    // DiskInfo::CreateSource always creates a DiskSource, which is what this downcast relies on.
    auto& diskSource = static_cast<DiskSource&>(*source);
    if (diskSource.Open(true) && diskSource.Device().SectorCount() > 0) {
      // The system shows the NTFS and FAT partitions of its own disks as lettered volumes, but
      // never those of a disk image: an image's partitions are all listed, whatever they hold.
      TableScanOptions options;
      options.flags = isAttachedImage(*disk) ? kImagePartitionFlags : kScanHfs;
      if (succeeded(ScanTables(diskSource, *probe, options))) disk->SetTable(probe->Found());
    }
    diskSource.Close();
  }
}

Ref<VolumeInfo> DeviceList::FindVolume(char letter, bool presentOnly) const {
  // enumerateVolumes only admits letters A to Z, so a lower-case request is raised to match them.
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const Ref<VolumeInfo>& v : volumes_) {
    if (v->DriveLetter() != wanted) continue;
    // The first match decides: an absent match returns null rather than searching on.
    if (presentOnly && !isPresent(*v)) return nullptr;
    return v;
  }
  return nullptr;
}

Ref<DiskInfo> DeviceList::FindDisk(std::uint32_t number, bool presentOnly) const {
  for (const Ref<DiskInfo>& d : disks_) {
    if (d->number() != number) continue;
    if (presentOnly && !isPresent(*d)) return nullptr;
    return d;
  }
  return nullptr;
}

Ref<ImageInfo> DeviceList::AddImage(const std::string& path) {
  // Clearing first keeps at most one image in the list.
  images_.clear();
  images_.push_back(makeRef<ImageInfo>(path, shortenedImageName(path)));
  return images_.back();
}

ResultCode DeviceList::SavePartitions(const std::string& path) const {
  return SavePartitionsFile(path, disks_);
}

ResultCode DeviceList::LoadPartitions(const std::string& path, std::uint32_t& added) {
  // The loader receives a raw pointer; the disk stays owned by disks_ while loading runs.
  return LoadPartitionsFile(
      path, [this](std::uint32_t number) { return FindDisk(number, true).get(); }, added);
}

bool DeviceList::HasFoundPartitions() const {
  return std::any_of(disks_.begin(), disks_.end(), [this](const Ref<DiskInfo>& d) {
    return isPresent(*d) && !d->Found().empty();
  });
}

bool DeviceList::isPresent(const VolumeInfo& volume) const {
  const char letter = volume.DriveLetter();
  // A letter outside A to Z counts as absent.
  if (letter < 'A' || letter > 'Z') return false;
  return !absent_[static_cast<std::size_t>(letter - 'A')];
}

bool DeviceList::isAttachedImage(const DiskInfo& disk) const {
  return std::find(imageDisks_.begin(), imageDisks_.end(), disk.number()) != imageDisks_.end();
}

bool DeviceList::isPresent(const DiskInfo& disk) const {
  // Example: disk 40 is always present; disk 3 reads flag 26 + 3 = 29.
  return disk.number() >= kTrackedDisks || !absent_[kLetterFlags + disk.number()];
}

bool DeviceList::CheckMountPoints(char letter, bool prompt) const {
  // With the prompt setting off, nothing is checked.
  if (!prompt) return true;
  const std::string device = volumeDevicePath(letter);
  // A letter the last enumeration did not see has no device path and passes.
  if (device.empty()) return true;
  for (const platform::MountEntry& mount : platform::mountsOf(device)) {
    // Read-only mounts raise no warning. The first read-write mount decides with a single prompt,
    // and later mounts are not looked at.
    if (!mount.readWrite) continue;
    const PromptAnswer answer = prompter().messageBox(
        formatText(resourceText(TextId::MountedReadWrite), {letter, device, mount.mountPoint}), resourceText(TextId::ProgramName),
        MessageIcon::Warning, MessageButtons::OkCancel);
    return answer != PromptAnswer::Cancel;
  }
  return true;
}

SourceInfo* DeviceList::DescriptorOf(const TreeWindow& tree, TreeItem item) const {
  // The parameter holds a descriptor's address as FillTree stored it; group items carry 0.
  const auto* wanted = reinterpret_cast<const SourceInfo*>(static_cast<std::uintptr_t>(tree.itemParam(item)));
  if (!wanted) return nullptr;
  // Only descriptors this list holds are handed out.
  for (const auto& v : volumes_)
    if (v.get() == wanted) return v.get();
  for (const auto& i : images_)
    if (i.get() == wanted) return i.get();
  // A disk's table partitions and its found partitions can both be tree items, so both lists are
  // searched.
  for (const auto& d : disks_) {
    for (const auto& p : d->Table())
      if (p.get() == wanted) return p.get();
    for (const auto& p : d->Found())
      if (p.get() == wanted) return p.get();
  }
  return nullptr;
}

void DeviceList::FillTree(TreeWindow& tree, const SourceInfo* select) const {
  // Icon index used for every group row.
  constexpr int kGroupImage = 2;
  // Read before deleteAll, which drops the tree's current selection.
  if (!select) select = DescriptorOf(tree, tree.selected());
  tree.deleteAll();
  auto paramOf = [](const SourceInfo* d) {
    return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(d));
  };
  // driveC remembers the first item for volume C as the fallback selection.
  TreeItem toSelect = 0, driveC = 0;
  auto add = [&](TreeItem parent, SourceInfo& d) {
    const int image = d.IconIndex();
    const TreeItem item = tree.insertItem(parent, kTreeLast, d.DisplayName(), image, image, paramOf(&d));
    if (&d == select) toSelect = item;
    return item;
  };
  const TreeItem drives = tree.insertItem(kTreeRoot, kTreeLast, resourceText(TextId::LogicalDrives), kGroupImage, kGroupImage, 0);
  for (const Ref<VolumeInfo>& v : volumes_) {
    if (!isPresent(*v)) continue;
    const TreeItem item = add(drives, *v);
    if (driveC == 0 && v->DriveLetter() == 'C') driveC = item;
  }
  for (const Ref<DiskInfo>& d : disks_) {
    const auto table = d->Table();
    // Disks that are absent or have no table partitions get no group.
    if (!isPresent(*d) || table.empty()) continue;
    const TreeItem group = tree.insertItem(kTreeRoot, kTreeLast, formatText(resourceText(TextId::PartitionsOn), {d->DisplayName()}),
                                           kGroupImage, kGroupImage, 0);
    for (const auto& p : table) add(group, *p);
  }
  for (const Ref<DiskInfo>& d : disks_) {
    if (!isPresent(*d)) continue;
    // Sorting here makes the tree show the found partitions by confidence, then start, then count.
    d->SortFound();
    const auto found = d->Found();
    if (found.empty()) continue;
    const TreeItem group = tree.insertItem(kTreeRoot, kTreeLast, formatText(resourceText(TextId::PartitionsFoundOn), {d->DisplayName()}),
                                           kGroupImage, kGroupImage, 0);
    for (const auto& p : found) add(group, *p);
  }
  // Each image gets its own group row.
  for (const Ref<ImageInfo>& i : images_) {
    const TreeItem group = tree.insertItem(kTreeRoot, kTreeLast, resourceText(TextId::DiskImageGroup), kGroupImage, kGroupImage, 0);
    add(group, *i);
  }
  const TreeItem chosen = toSelect ? toSelect : driveC;
  if (chosen) {
    // The chosen item's group is expanded so the selection is visible.
    tree.expand(tree.parent(chosen), true);
    tree.select(chosen);
  }
}

std::string DeviceList::volumeDevicePath(char letter) const {
  // The first path recorded for the letter; empty when the last enumeration did not see it.
  for (const auto& [l, path] : volumePaths_)
    if (l == letter) return path;
  return {};
}

}  // namespace bravik
