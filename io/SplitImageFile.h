#pragma once
// The content of a split image: its parts, each 0x80000000 bytes (2 GiB) of consecutive bytes
// except the last, read as one run. A part is opened when a read first reaches it and stays open
// until a read reaches another one. The content ends where the last part ends, but never before
// the list's total sector count in 512-byte sectors (no source has smaller ones): a list that lost
// its last lines, or a last part cut short, fails there instead of looking like a shorter image.
#include <memory>
#include <string>
#include <vector>

#include "io/SplitImageList.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

class SplitImageFile final : public platform::ReadOnlyDevice {
 public:
  static constexpr std::uint64_t kPartBytes = 0x80000000u;

  // Reads the list at `listPath`; null with `error` set (see readSplitImageList) when it cannot.
  static std::unique_ptr<SplitImageFile> open(const std::string& listPath, ResultCode& error);

  // Fails with rc::NoImagePart past the list's parts, rc::ImageDamaged in a part that ends early
  // (before 2 GiB, or the last one before the total), or the system error of a part that cannot
  // be opened or read.
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) override;
  std::uint32_t sectorSize() const override { return 512; }
  // The parts before the last count 2 GiB each; the last its own size (2 GiB when it cannot be
  // opened, so that reading there tells why).
  std::uint64_t sizeBytes() const override { return size_; }
  bool isBlockDevice() const override { return false; }

  const SplitImageList& list() const { return list_; }

 private:
  explicit SplitImageFile(SplitImageList list) : list_(std::move(list)) {}
  ResultCode openPart(std::size_t index);

  SplitImageList list_;
  std::unique_ptr<platform::ReadOnlyDevice> part_;
  std::size_t partIndex_ = SIZE_MAX;
  std::uint64_t size_ = 0;
  std::uint64_t impliedBytes_ = 0;  // the total sector count × 512
};

}  // namespace bravik
