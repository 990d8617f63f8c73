/*
 * Opens a physical disk by number and reads its sectors. On the NT family the disk is looked up in
 * the disk namespace and opened read-only, or through openImageContent when it is an attached
 * image. Its geometry there is one sector per track per cylinder. On Windows 9x the QXIO driver
 * record gives the geometry. Open records the platform and lastError_; Read checks the platform
 * and uses the Windows 9x disk when it is open, the device otherwise.
 */
#include "io/DiskDevice.h"

#include "io/ImageContent.h"
#include "io/OpenFailure.h"
#include "io/SectorRun.h"
#include "platform/DiskNamespace.h"

namespace bravik {

bool DiskDevice::Open(std::uint32_t number, bool quiet) {
  // number_ is set before anything else so openWin9x opens the requested record.
  number_ = number;
  Close();
  const platform::OsClass os = platform::currentOsClass();
  platform_ = os.kind;
  osLevel_ = os.level;
  lastError_ = 0;
  if (platform::isWin9x(platform_)) return openWin9x(quiet);
  platform::DiskEntry entry;
  // Any platform that is neither Windows 9x nor the NT family fails with rc::InvalidHandle.
  if (platform_ != platform::PlatformKind::NtFamily) {
    lastError_ = rc::InvalidHandle;
  } else if (!platform::findDisk(number, entry)) {
    lastError_ = 2;  // no such disk
  } else {
    devicePath_ = entry.devicePath;
    model_ = entry.model;
    device_ = entry.attachedImage ? openImageContent(devicePath_, lastError_)
                                  : platform::openReadOnly(devicePath_, lastError_);
  }
  if (device_) {
    geometry_.bytesPerSector = device_->sectorSize();
    // Cylinders hold the size in sectors: a 1,000,204,886,016-byte disk with 512-byte sectors
    // gives 1,953,525,168 cylinders of one one-sector track.
    geometry_.cylinders = device_->sizeBytes() / geometry_.bytesPerSector;
    geometry_.tracksPerCylinder = 1;
    geometry_.sectorsPerTrack = 1;
    geometry_.mediaType = 12;
    return true;
  }
  // lastError_ holds whatever the failing step set, for example 2 when the disk was not found.
  if (!quiet) showDeviceOpenFailure(lastError_);
  return false;
}

bool DiskDevice::openWin9x(bool quiet) {
  platform::QxioDisk::Failure failure = platform::QxioDisk::Failure::None;
  if (!win9x_.open(number_, failure, lastError_)) {
    // Failures of other kinds show nothing.
    if (!quiet && failure == platform::QxioDisk::Failure::DriverNotOpened) showDriverOpenFailure(lastError_);
    if (!quiet && failure == platform::QxioDisk::Failure::DriverRequest) showDriverError(lastError_);
    return false;
  }
  const platform::QxioGeometry& g = win9x_.geometry();
  geometry_.cylinders = g.cylinders;
  geometry_.tracksPerCylinder = g.tracksPerCylinder;
  geometry_.sectorsPerTrack = g.sectorsPerTrack;
  geometry_.bytesPerSector = g.bytesPerSector;
  geometry_.mediaType = 12;
  // The total the record or the BIOS gave; without one, SectorCount works it out.
  sectorCount_ = g.totalSectors;
  return true;
}

void DiskDevice::Close() {
  device_.reset();
  win9x_.close();
}

std::uint64_t DiskDevice::SectorCount() {
  // Computed only while the count is 0. On the NT family Open leaves the count unset, so this
  // gives the size divided by the sector size.
  if (sectorCount_ == 0)
    sectorCount_ = geometry_.cylinders * geometry_.tracksPerCylinder * geometry_.sectorsPerTrack;
  return sectorCount_;
}

std::uint32_t DiskDevice::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                               ResultCode& error, std::uint32_t count) {
  error = 0;
  // The buffer is checked before the device state, so a buffer that is too small reports
  // rc::BufferTooSmall even on a closed device.
  if (!runFits(count, geometry_.bytesPerSector, bufferSize)) {
    error = rc::BufferTooSmall;
    return 0;
  }
  if (platform_ == platform::PlatformKind::Unsupported) {
    error = rc::InvalidHandle;
    return 0;
  }
  if (!IsOpen()) {
    error = rc::NotOpen;
    return 0;
  }
  // A start at or past the last sector fails. A run that starts inside the disk and reaches past
  // its end is left to the read paths.
  if (first >= SectorCount()) {
    error = rc::PositionNotReached;
    return 0;
  }
  if (win9x_.isOpen()) return win9x_.read(first, count, buffer, error);
  const std::int64_t got = readRun(*device_, first, buffer, count, geometry_.bytesPerSector, error);
  if (got < 0) return 0;
  // readRun returns bytes; dividing keeps only whole sectors, so 1536 bytes of 512-byte sectors
  // gives 3.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(got) / geometry_.bytesPerSector);
}

}  // namespace bravik
