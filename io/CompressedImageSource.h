#pragma once
// Reader of a compressed image (see CompressedImageFile) in the caller's sector size. A run that
// meets the end of the image returns the whole sectors it got; a damaged index entry or block
// fails the run with rc::ImageDamaged or rc::ImageBlockWrongLength.
#include <memory>
#include <string>

#include "io/CompressedImageFile.h"
#include "io/SectorSource.h"

namespace bravik {

class CompressedImageSource final : public SectorSource {
 public:
  CompressedImageSource(Ref<SourceInfo> descriptor, std::string path)
      : descriptor_(std::move(descriptor)), path_(std::move(path)) {}

  // A file that cannot be opened is told with the text "cannot be opened", a damaged header or
  // index with the damaged-image text and the failed check's number, a failed read of the index
  // through its result code.
  bool Open(bool quiet) override;
  void Close() override { image_.reset(); }
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift, bool zeroFillUnreadable) override;
  SourceInfo* Descriptor() const override { return descriptor_.get(); }
  const std::uint8_t* BootCopy() const override { return nullptr; }
  std::uint64_t BlockDeviceNumber() const override { return 0; }

 private:
  Ref<SourceInfo> descriptor_;
  std::string path_;
  std::unique_ptr<CompressedImageFile> image_;
};

}  // namespace bravik
