#include "io/VolumeSource.h"

#include <cstring>

#include "io/OpenFailure.h"
#include "io/SectorRun.h"
#include "platform/VolumeNamespace.h"

namespace bravik {

bool VolumeSource::Open(bool quiet) {
  Close();
  platform_ = platform::currentOsClass().kind;
  openError_ = 0;
  if (platform_ != platform::PlatformKind::NtFamily) {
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

std::uint32_t VolumeSource::Read(std::uint64_t first, void* buffer, std::size_t bufferSize,
                                 ResultCode& error, std::uint32_t count, std::uint32_t sectorShift,
                                 bool zeroFillUnreadable) {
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

const std::uint8_t* VolumeSource::BootCopy() const {
  const auto& copy = descriptor_->bootCopy();
  return copy ? copy->data() : nullptr;
}

}  // namespace bravik
