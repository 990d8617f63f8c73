/*
 * Turns each form of source name into an OpenedSource described by a raw area's synthetic boot
 * sector. A lettered volume is opened read-only to learn its sector size and byte size, and it
 * gets the boot sector as its boot copy. Every other form ends in a raw PartitionInfo: over a
 * whole disk, whose size comes from briefly opening the disk device, or over the start and count
 * of a resolved partition. A cluster size that rawAreaSectorsPerCluster cannot express ends in
 * ClusterRefused.
 */
#include "app/RawAreaOpening.h"

#include "io/DiskDevice.h"
#include "io/VolumeInfo.h"
#include "partitions/RawAreaBootSector.h"
#include "platform/ReadOnlyDevice.h"
#include "platform/VolumeNamespace.h"

namespace bravik {

namespace {

// Builds the ClusterRefused outcome with both sizes in its text, as for 3000-byte clusters on
// 512-byte sectors.
OpenedSource refused(std::uint32_t clusterBytes, std::uint32_t sectorBytes) {
  OpenedSource result;
  result.outcome = OpenedSource::Outcome::ClusterRefused;
  result.message = "a cluster of " + std::to_string(clusterBytes) + " bytes does not suit sectors of " +
                   std::to_string(sectorBytes) + " bytes: it must be the sector size times 1, 2, 4, ... or 128";
  return result;
}

OpenedSource failure(OpenedSource::Outcome outcome, std::string message, ResultCode error = 0) {
  OpenedSource result;
  result.outcome = outcome;
  result.error = error;
  result.message = std::move(message);
  return result;
}

// Sectors `start` to `start` + `count` - 1 of disk `disk` as a raw partition.
OpenedSource rawPartition(const Ref<DiskInfo>& disk, std::uint32_t sectorBytes, std::uint64_t start,
                          std::uint64_t count, std::uint32_t clusterBytes) {
  const std::uint8_t sectorsPerCluster = rawAreaSectorsPerCluster(clusterBytes, sectorBytes);
  // A sectors-per-cluster of 0 marks a cluster size that is not a fitting multiple: 4096 on
  // 512-byte sectors gives 8. The sector size must also fit the 16-bit value it is cast to.
  if (sectorsPerCluster == 0 || sectorBytes > UINT16_MAX) return refused(clusterBytes, sectorBytes);
  const BootSector boot =
      rawAreaBootSector(static_cast<std::uint16_t>(sectorBytes), sectorsPerCluster, count);
  auto raw = makeRef<PartitionInfo>();
  raw->setDiskNumber(disk->number());
  raw->Set(sectorBytes, FsRaw, start, count, sectorsPerCluster, boot.data(), 0, -1);
  return openedSource(raw, disk);
}

// All of `disk`'s sectors as a raw partition.
OpenedSource rawDisk(const Ref<DiskInfo>& disk, std::uint32_t clusterBytes) {
  // The device is opened only to read its sector size and count, and it is closed again before the
  // partition is built.
  DiskDevice device;
  if (!device.Open(disk->number(), true))
    return failure(OpenedSource::Outcome::Unreadable, openFailureText(disk->DisplayName(), device.LastError()),
                   device.LastError());
  const std::uint32_t sectorBytes = device.BytesPerSector();
  const std::uint64_t sectors = device.SectorCount();
  device.Close();
  return rawPartition(disk, sectorBytes, 0, sectors, clusterBytes);
}

// The lettered volume with the raw area's boot sector as its replacement boot sector.
OpenedSource rawVolume(char letter, std::uint32_t clusterBytes) {
  platform::VolumeEntry entry;
  if (!platform::findVolume(letter, entry))
    return failure(OpenedSource::Outcome::Missing, std::string("no volume has the letter ") + letter + ":");
  ResultCode error = 0;
  const std::unique_ptr<platform::ReadOnlyDevice> device = platform::openReadOnly(entry.devicePath, error);
  if (!device) return failure(OpenedSource::Outcome::Unreadable, openFailureText(entry.devicePath, error), error);
  const std::uint32_t sectorBytes = device->sectorSize();
  const std::uint8_t sectorsPerCluster = rawAreaSectorsPerCluster(clusterBytes, sectorBytes);
  if (sectorsPerCluster == 0 || sectorBytes > UINT16_MAX) return refused(clusterBytes, sectorBytes);
  auto volume = makeRef<VolumeInfo>(letter, entry.devicePath, entry.removable, FsRaw);
  volume->setBootCopy(rawAreaBootSector(static_cast<std::uint16_t>(sectorBytes), sectorsPerCluster,
                                        device->sizeBytes() / sectorBytes));
  return openedSource(volume);
}

}  // namespace

OpenedSource openRawArea(const SourceName& name, std::uint32_t clusterBytes,
                         std::uint32_t scanFlags) {
  switch (name.form) {
    case SourceName::Form::Volume:
      return rawVolume(name.letter, clusterBytes);
    // A path is taken as a whole disk through diskOfPath, not through resolveSourceName.
    case SourceName::Form::Path: {
      Ref<DiskInfo> disk = diskOfPath(name.path);
      if (!disk) return failure(OpenedSource::Outcome::Missing, name.path + " cannot be taken as a disk");
      return rawDisk(disk, clusterBytes);
    }
    case SourceName::Form::Disk: {
      OpenedSource resolved = resolveSourceName(name, false, scanFlags);
      if (resolved.outcome != OpenedSource::Outcome::Opened) return resolved;
      return rawDisk(resolved.disk, clusterBytes);
    }
    // The two partition forms leave the switch and are resolved below it.
    case SourceName::Form::DiskPartition:
    case SourceName::Form::PathPartition: break;
  }
  OpenedSource resolved = resolveSourceName(name, false, scanFlags);
  if (resolved.outcome != OpenedSource::Outcome::Opened) return resolved;
  // For these forms the resolved descriptor is used as a partition, whose own sector size, start
  // and count bound the raw area.
  const auto& partition = static_cast<const PartitionInfo&>(*resolved.descriptor);
  return rawPartition(resolved.disk, partition.sectorSize(), partition.start(), partition.count(),
                      clusterBytes);
}

}  // namespace bravik
