/*
 * Matches a saved descriptor to a source present now, by kind. A lettered volume goes through
 * FindVolume and a device-path check, an image is re-added by path, and a partition is added to
 * its numbered disk. A missing volume or disk is shown in a message box before
 * kSessionVolumeAbsent returns. Image and partition matches must also open and close again.
 */
#include "app/session/SessionVolume.h"

#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "io/SectorSource.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

// Formats the resource text with one argument and shows it as an error box with an OK button only.
void tellMissing(std::uint32_t textId, FormatArg what) {
  prompter().messageBox(formatText(resourceText(textId), {std::move(what)}),
                        resourceText(TextId::ProgramName), MessageIcon::Error, MessageButtons::Ok);
}

bool opens(SourceInfo& volume) {
  const Ref<SectorSource> source = volume.CreateSource();
  // A source that opens is closed at once; only whether it opens is tested.
  if (!source || !source->Open(true)) return false;
  source->Close();
  return true;
}

ResultCode matchVolume(const SourceInfo& saved, DeviceList& devices, Ref<SourceInfo>& found) {
  const char letter = saved.DriveLetter();
  Ref<VolumeInfo> volume = devices.FindVolume(letter, true);
  if (!volume) {
    tellMissing(TextId::SessionDriveMissing, letter);
    return kSessionVolumeAbsent;
  }
  // The saved descriptor is not changed by DisplayName(); the interface is not const only
  // because some descriptors compute their name on first use.
  const std::string savedName = const_cast<SourceInfo&>(saved).DisplayName();
  // The letter stands for another device now: the saved volume is not there under it.
  if (!volumeNameNamesDevice(savedName, devices.volumeDevicePath(letter))) {
    tellMissing(TextId::SessionDriveMissing, letter);
    return kSessionVolumeAbsent;
  }
  found = std::move(volume);
  return rc::Ok;
}

ResultCode matchImage(const ImageInfo& saved, DeviceList& devices, Ref<SourceInfo>& found) {
  Ref<ImageInfo> image = devices.AddImage(saved.path());
  if (!image || !opens(*image)) return kSavedSourceUnopened;
  found = std::move(image);
  return rc::Ok;
}

ResultCode matchPartition(const PartitionInfo& saved, DeviceList& devices, Ref<SourceInfo>& found) {
  const Ref<DiskInfo> disk = devices.FindDisk(saved.diskNumber(), true);
  if (!disk) {
    tellMissing(TextId::SessionDiskMissing, saved.diskNumber());
    return kSessionVolumeAbsent;
  }
  // A partition the disk knows already only merges its flags; the disk's own record is then used.
  Ref<PartitionInfo> partition = disk->AddFound(saved, false);
  if (!partition) {
    // When AddFound gives null, the disk's found list is searched for the same file system kind,
    // start, count and cluster factor; the last match wins.
    for (const Ref<PartitionInfo>& known : disk->Found())
      if (known->fsKind() == saved.fsKind() && known->start() == saved.start() &&
          known->count() == saved.count() && known->clusterFactor() == saved.clusterFactor())
        partition = known;
  }
  if (!partition) return kPartitionNotAdded;
  // The match takes the present disk's number.
  partition->setDiskNumber(disk->number());
  if (!opens(*partition)) return kSavedSourceUnopened;
  found = std::move(partition);
  return rc::Ok;
}

}  // namespace

bool volumeNameNamesDevice(const std::string& savedName, const std::string& devicePath) {
  if (devicePath.empty()) return false;
  // An empty device path never matches. Otherwise the name is the path itself or ends with a space
  // and the path. For path P, "P" and "Label P" match; "LabelP" does not, and neither does " P",
  // since some text must come before the space.
  if (savedName == devicePath) return true;
  const std::string suffix = " " + devicePath;
  return savedName.size() > suffix.size() &&
         savedName.compare(savedName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

ResultCode matchSessionVolume(const SourceInfo& saved, DeviceList& devices, Ref<SourceInfo>& found) {
  found = nullptr;
  switch (saved.Kind()) {
    case SourceKind::Volume: return matchVolume(saved, devices, found);
    case SourceKind::Image: return matchImage(static_cast<const ImageInfo&>(saved), devices, found);
    case SourceKind::Partition:
      return matchPartition(static_cast<const PartitionInfo&>(saved), devices, found);
    // Whole disks, and any kind not listed, reach rc::UnknownDescriptorKind.
    case SourceKind::Disk: break;
  }
  return rc::UnknownDescriptorKind;
}

}  // namespace bravik
