/*
 * Turns block numbers of a compressed image into file offsets. walk reads every entry once,
 * records where offsets wrap past 4 GiB and how many entries are usable. locate then reads entries
 * through a 1024-entry window, which loadWindow reloads when a block and its successor are not
 * both inside it.
 */
#include "io/CompressedImageIndex.h"

#include <algorithm>

#include "base/Endian.h"

namespace bravik {

namespace {

constexpr std::uint64_t kWalkPiece = 2048;

}  // namespace

CompressedImageIndex::WalkResult CompressedImageIndex::walk(platform::ReadOnlyDevice& file, std::uint64_t entries,
                                                            ResultCode& error) {
  error = 0;
  wraps_.clear();
  walked_ = 0;
  windowFirst_ = -1;
  const std::uint64_t fileSize = file.sizeBytes();
  // The file must hold every entry after the header before any entry is read.
  if (fileSize < kStart || (fileSize - kStart) / 4 < entries) return WalkResult::Short;
  // One wrap is possible per whole 4 GiB of file size: a file of 9 GiB allows 2.
  const std::uint64_t wrapCapacity = fileSize >> 32;
  std::vector<std::uint8_t> piece(kWalkPiece * 4);
  std::uint32_t previous = 0;
  std::uint64_t index = 0;
  while (index < entries) {
    const std::uint64_t count = std::min(kWalkPiece, entries - index);
    const std::int64_t got = file.readAt(kStart + 4 * index, piece.data(), count * 4, error);
    if (got < 0) return WalkResult::Unreadable;
    if (static_cast<std::uint64_t>(got) < count * 4) return WalkResult::Short;
    for (std::uint64_t i = 0; i < count; ++i, ++index) {
      const std::uint32_t entry = le32(piece.data() + 4 * i);
      // Since previous starts at 0, a first entry of 0 ends the walk at once with no usable
      // entries.
      if (entry == previous) {
        walked_ = index;
        return WalkResult::Ok;
      }
      if (entry < previous) {
        if (wraps_.size() == wrapCapacity) {
          walked_ = index;
          // Zeros past the last allowed wrap are taken as the unwritten rest of the index.
          return entry == 0 ? WalkResult::Ok : WalkResult::TooManyWraps;
        }
        wraps_.push_back(index);
      }
      previous = entry;
    }
  }
  walked_ = entries;
  return WalkResult::Ok;
}

ResultCode CompressedImageIndex::loadWindow(platform::ReadOnlyDevice& file, std::uint64_t first) {
  std::array<std::uint8_t, kWindowEntries * 4> bytes{};
  ResultCode error = 0;
  windowFirst_ = -1;
  const std::int64_t got = file.readAt(kStart + 4 * first, bytes.data(), bytes.size(), error);
  if (got < 0) return error;
  windowCount_ = static_cast<std::uint32_t>(got / 4);
  for (std::uint32_t i = 0; i < windowCount_; ++i) window_[i] = le32(bytes.data() + 4 * i);
  windowFirst_ = static_cast<std::int64_t>(first);
  return 0;
}

ResultCode CompressedImageIndex::locate(platform::ReadOnlyDevice& file, std::uint64_t block, std::uint64_t dataStart,
                                        std::uint32_t maxStored, std::uint64_t& offset, std::uint32_t& stored) {
  // Both entry block and entry block + 1 must lie before the walk's end.
  if (block + 1 >= walked_) return rc::ImageDamaged;
  const auto first = static_cast<std::uint64_t>(windowFirst_);
  if (windowFirst_ < 0 || block < first || block + 1 >= first + windowCount_) {
    if (const ResultCode error = loadWindow(file, block); error != 0) return error;
    if (windowCount_ < 2) return rc::ImageDamaged;
  }
  const auto at = static_cast<std::size_t>(block - static_cast<std::uint64_t>(windowFirst_));
  // Unsigned subtraction gives the length modulo 2^32: entries 0xFFFFF000 and 0x00000800 give
  // 0x1800, which is 6144 bytes.
  stored = window_[at + 1] - window_[at];
  if (stored == 0 || stored > maxStored) return rc::ImageDamaged;
  // Counts the wraps at or before this entry: with wraps_ {5}, block 5 starts at 2^32 + its entry,
  // while block 4 lies below 4 GiB.
  const auto wraps = static_cast<std::uint64_t>(std::upper_bound(wraps_.begin(), wraps_.end(), block) - wraps_.begin());
  offset = (wraps << 32) + window_[at];
  const std::uint64_t fileSize = file.sizeBytes();
  if (offset < dataStart || offset >= fileSize || stored > fileSize - offset) return rc::ImageDamaged;
  return 0;
}

}  // namespace bravik
