#pragma once
// Reader of one partition of a physical disk: converts between the caller's sector size and the
// partition's, and reads at partition start + sector. There is no check against the partition's
// length, so an analyser may look past its end.
#include "io/DiskDevice.h"
#include "io/SectorSource.h"
#include "partitions/PartitionInfo.h"

namespace bravik {

class PartitionSource final : public SectorSource {
 public:
  explicit PartitionSource(Ref<PartitionInfo> descriptor) : descriptor_(std::move(descriptor)) {}

  bool Open(bool quiet) override;
  void Close() override { device_.Close(); }
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift,
                     bool zeroFillUnreadable) override;
  SourceInfo* Descriptor() const override { return descriptor_.get(); }
  const std::uint8_t* BootCopy() const override { return descriptor_->bootCopy().data(); }
  std::uint64_t BlockDeviceNumber() const override { return device_.BlockDeviceNumber(); }

  DiskDevice& Device() { return device_; }

 private:
  Ref<PartitionInfo> descriptor_;
  DiskDevice device_;
};

}  // namespace bravik
