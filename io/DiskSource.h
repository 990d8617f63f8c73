#pragma once
// Reader of a whole physical disk. Counts in the disk's own sectors whatever sector size the
// caller names.
#include "io/DiskDevice.h"
#include "io/SectorSource.h"

namespace bravik {

class DiskSource final : public SectorSource {
 public:
  DiskSource(Ref<SourceInfo> descriptor, std::uint32_t diskNumber)
      : descriptor_(std::move(descriptor)), diskNumber_(diskNumber) {}

  bool Open(bool quiet) override;
  void Close() override { device_.Close(); }
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift,
                     bool zeroFillUnreadable) override;
  SourceInfo* Descriptor() const override { return descriptor_.get(); }
  const std::uint8_t* BootCopy() const override { return nullptr; }
  std::uint64_t BlockDeviceNumber() const override { return device_.BlockDeviceNumber(); }

  DiskDevice& Device() { return device_; }

 private:
  Ref<SourceInfo> descriptor_;
  std::uint32_t diskNumber_;
  DiskDevice device_;
};

}  // namespace bravik
