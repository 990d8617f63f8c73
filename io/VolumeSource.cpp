#include "io/VolumeSource.h"

#include <cstring>

#include "io/OpenFailure.h"
#include "io/SectorRun.h"
#include "platform/VolumeNamespace.h"
#include "platform/Vwin32Disk.h"

namespace bravik {

bool VolumeSource::Open(bool quiet) {
  Close();
  platform_ = platform::currentOsClass().kind;
  openError_ = 0;
  if (platform::isWin9x(platform_)) {
    vwin32_ = platform::openVwin32(openError_);
    if (vwin32_ != 0) return true;
  } else if (platform_ != platform::PlatformKind::NtFamily) {
    openError_ = rc::NoVolumeAccess;
  } else {
    platform::VolumeEntry entry;
    if (!platform::findVolume(descriptor_->DriveLetter(), entry)) {
      openError_ = 15;  // the drive cannot be found
    } else {
      devicePath_ = entry.devicePath;
      device_ = platform::openReadOnly(devicePath_, openError_);
    }
  }
  if (device_) return true;
  if (!quiet) showDeviceOpenFailure(openError_);
  return false;
}

void VolumeSource::Close() {
  device_.reset();
  platform::closeWin9xHandle(vwin32_);
  vwin32_ = 0;
}

std::uint32_t VolumeSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                                 ResultCode& error, std::uint32_t count, std::uint32_t sectorShift,
                                 bool zeroFillUnreadable) {
  if (platform::isWin9x(platform_))
    return readWin9x(first, buffer, bufferSize, error, count, sectorShift, zeroFillUnreadable);
  const std::uint32_t sectorSize = checkedRunSectorSize(device_.get(), sectorShift, count, bufferSize, error);
  if (sectorSize == 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(count) * sectorSize;
  const std::int64_t got = readRun(*device_, first, buffer, count, sectorSize, error);
  if (got >= 0) {
    // The end of the medium inside the run: the rest is delivered as zeros.
    if (static_cast<std::size_t>(got) < wanted)
      std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, wanted - static_cast<std::size_t>(got));
    return count;
  }
  if (!zeroFillUnreadable || error != rc::WinDataError) return 0;
  readSectorsOneByOne(count, sectorSize, buffer, [&](std::uint32_t i, std::uint8_t* at) {
    ResultCode ignored = 0;
    return readRun(*device_, first + i, at, 1, sectorSize, ignored) == sectorSize;
  });
  error = 0;
  return count;
}

std::uint32_t VolumeSource::readWin9x(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                                      std::uint32_t count, std::uint32_t sectorShift, bool zeroFillUnreadable) {
  error = 0;
  if (sectorShift > 16) {
    error = rc::PositionNotReached;
    return 0;
  }
  const std::uint32_t sectorSize = 1u << sectorShift;
  if (!runFits(count, sectorSize, bufferSize)) {
    error = rc::BufferTooSmall;
    return 0;
  }
  if (vwin32_ == 0) {
    error = rc::NotOpen;
    return 0;
  }
  if (platform::vwin32ReadSectors(vwin32_, platform_, descriptor_->DriveLetter(), first, count, sectorSize, buffer,
                                  error))
    return count;
  if (!zeroFillUnreadable || error != rc::WinDataError) return 0;
  std::memset(buffer, 0, static_cast<std::size_t>(count) * sectorSize);
  error = 0;
  return count;
}

const std::uint8_t* VolumeSource::BootCopy() const {
  const auto& copy = descriptor_->bootCopy();
  return copy ? copy->data() : nullptr;
}

}  // namespace bravik
