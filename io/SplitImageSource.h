#pragma once
// Reader of a split image (see SplitImageFile) in the caller's sector size. A run that meets the
// end of the image returns the whole sectors it got; a part that cannot be read fails the run.
#include <memory>
#include <string>

#include "io/SectorSource.h"
#include "io/SplitImageFile.h"

namespace bravik {

class SplitImageSource final : public SectorSource {
 public:
  SplitImageSource(Ref<SourceInfo> descriptor, std::string listPath)
      : descriptor_(std::move(descriptor)), listPath_(std::move(listPath)) {}

  // Reads the list file and checks the parts; an image that does not open (see SplitImageFile)
  // is told with the text "cannot be opened".
  bool Open(bool quiet) override;
  void Close() override { image_.reset(); }
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift, bool zeroFillUnreadable) override;
  SourceInfo* Descriptor() const override { return descriptor_.get(); }
  const std::uint8_t* BootCopy() const override { return nullptr; }
  std::uint64_t BlockDeviceNumber() const override { return 0; }

 private:
  Ref<SourceInfo> descriptor_;
  std::string listPath_;
  std::unique_ptr<SplitImageFile> image_;
};

}  // namespace bravik
