#pragma once
// The content of a split image: its parts, each 0x80000000 bytes (2 GiB) of consecutive bytes
// except the last, read as one run. Opening checks that every listed part opens, that every part
// but the last holds exactly 2 GiB and the last at most that, and that the parts hold at least
// the list's total count of 512-byte sectors (no source has smaller ones, so a list that lost
// lines is found out); an image that fails a check does not open, so a missing part is never
// read as a shorter image. A read opens the part it reaches, which stays open until a read
// reaches another one.
#include <memory>
#include <string>
#include <vector>

#include "io/SplitImageList.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

class SplitImageFile final : public platform::ReadOnlyDevice {
 public:
  static constexpr std::uint64_t kPartBytes = 0x80000000u;

  // Null with `error` set when the list cannot be read or is refused (see readSplitImageList),
  // when a part cannot be opened (its system error), when a part has the wrong size
  // (rc::ImageDamaged) or when the parts hold less than the list's count (rc::NoImagePart).
  static std::unique_ptr<SplitImageFile> open(const std::string& listPath, ResultCode& error);

  // Fails with the system error of a part that cannot be opened or read, or rc::ImageDamaged for
  // a part that has become shorter since the image was opened.
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) override;
  std::uint32_t sectorSize() const override { return 512; }
  std::uint64_t sizeBytes() const override { return size_; }
  bool isBlockDevice() const override { return false; }

  const SplitImageList& list() const { return list_; }

 private:
  explicit SplitImageFile(SplitImageList list) : list_(std::move(list)) {}
  ResultCode checkParts();
  ResultCode openPart(std::size_t index);

  SplitImageList list_;
  std::unique_ptr<platform::ReadOnlyDevice> part_;
  std::size_t partIndex_ = SIZE_MAX;
  std::uint64_t size_ = 0;
};

}  // namespace bravik
