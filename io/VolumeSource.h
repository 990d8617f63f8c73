#pragma once
// Reader of a lettered volume. Works in the caller's sector size. A run that ends early without
// an error is padded with zeros; a run that fails with a data error is, on request, read again
// sector by sector with zeros for the unreadable ones. On Windows 9x the volume is read through
// the VWIN32 absolute-disk services, where a data error zero-fills the whole run on request.
#include <memory>

#include "io/SectorSource.h"
#include "io/VolumeInfo.h"
#include "platform/OsVersion.h"
#include "platform/ReadOnlyDevice.h"
#include "platform/Win9xServices.h"

namespace bravik {

class VolumeSource final : public SectorSource {
 public:
  explicit VolumeSource(Ref<VolumeInfo> descriptor) : descriptor_(std::move(descriptor)) {}
  ~VolumeSource() override { Close(); }

  bool Open(bool quiet) override;
  void Close() override;
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift,
                     bool zeroFillUnreadable) override;
  SourceInfo* Descriptor() const override { return descriptor_.get(); }
  const std::uint8_t* BootCopy() const override;
  std::uint64_t BlockDeviceNumber() const override { return device_ ? device_->blockDeviceNumber() : 0; }

  // The device path behind the volume's letter, once opened.
  const std::string& devicePath() const { return devicePath_; }

 private:
  std::uint32_t readWin9x(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                          std::uint32_t count, std::uint32_t sectorShift, bool zeroFillUnreadable);

  Ref<VolumeInfo> descriptor_;
  platform::PlatformKind platform_ = platform::PlatformKind::Unsupported;
  std::unique_ptr<platform::ReadOnlyDevice> device_;
  platform::Win9xHandle vwin32_ = 0;
  std::string devicePath_;
};

}  // namespace bravik
