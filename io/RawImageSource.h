#pragma once
// Reader of a plain image file (or any file or block device read as a sequence of sectors in
// the caller's sector size). A run that meets the end of the file returns the whole sectors it
// got, without zero filling. Compressed and split images have readers of their own.
#include <memory>
#include <string>

#include "io/SectorSource.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

class RawImageSource final : public SectorSource {
 public:
  RawImageSource(Ref<SourceInfo> descriptor, std::string path)
      : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

  bool Open(bool quiet) override;
  void Close() override { device_.reset(); }
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift,
                     bool zeroFillUnreadable) override;
  SourceInfo* Descriptor() const override { return descriptor_.get(); }
  const std::uint8_t* BootCopy() const override { return nullptr; }
  std::uint64_t BlockDeviceNumber() const override { return device_ ? device_->blockDeviceNumber() : 0; }

  // Size of the file in bytes, once opened.
  std::uint64_t sizeBytes() const { return device_ ? device_->sizeBytes() : 0; }

 private:
  Ref<SourceInfo> descriptor_;
  std::string path_;
  std::unique_ptr<platform::ReadOnlyDevice> device_;
};

}  // namespace bravik
