#pragma once
// Raw access to physical disk N of the disk namespace, in the disk's own sectors (a disk image
// attached as a disk is read through the reader of its form, see openImageContent). The geometry is
// reported so that cylinders × tracks × sectors per track covers every sector (one track of one
// sector per cylinder), so the sector count is the size divided by the sector size. On Windows 9x
// the disk is record N of the QXIO driver, with the geometry of its record or of the BIOS.
#include <cstdint>
#include <memory>
#include <string>

#include "base/ResultCode.h"
#include "platform/OsVersion.h"
#include "platform/QxioDisk.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

struct DiskGeometry {
  std::uint64_t cylinders = 0;
  std::uint32_t mediaType = 0;  // 12 fixed disk, 11 removable
  std::uint32_t tracksPerCylinder = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t bytesPerSector = 0;
};

class DiskDevice {
 public:
  // Opens disk `number`; false with LastError() set when it cannot be opened.
  bool Open(std::uint32_t number, bool quiet);
  void Close();
  bool IsOpen() const { return device_ != nullptr || win9x_.isOpen(); }
  std::uint64_t BlockDeviceNumber() const { return device_ ? device_->blockDeviceNumber() : 0; }
  // Reads `count` disk sectors at `first`; returns the sectors read, 0 with `error` on failure.
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count);
  // Cylinders × tracks per cylinder × sectors per track, computed once.
  std::uint64_t SectorCount();

  const DiskGeometry& Geometry() const { return geometry_; }
  std::uint32_t BytesPerSector() const { return geometry_.bytesPerSector; }
  std::uint32_t Number() const { return number_; }
  // The device path behind the number and the disk's model, once opened.
  const std::string& DevicePath() const { return devicePath_; }
  const std::string& ModelName() const { return model_; }
  ResultCode LastError() const { return lastError_; }
  // The Windows 9x state: the driver's record and the BIOS extended-services flag.
  const platform::QxioDisk& Win9xDisk() const { return win9x_; }

 private:
  bool openWin9x(bool quiet);

  platform::PlatformKind platform_ = platform::PlatformKind::Unsupported;
  platform::OsLevel osLevel_ = 5;
  std::unique_ptr<platform::ReadOnlyDevice> device_;
  platform::QxioDisk win9x_;
  DiskGeometry geometry_;
  std::uint64_t sectorCount_ = 0;
  std::uint32_t number_ = 0xFFFFFFFFu;
  std::string devicePath_;
  std::string model_;
  ResultCode lastError_ = 0;
};

}  // namespace bravik
