/*
 * Serves single bytes from one 64 KiB window of the source, reloading the window whenever an
 * offset falls outside it.
 */
#include "io/SectorReadCache.h"

namespace bravik {

std::optional<std::uint8_t> SectorReadCache::byteAt(SectorViewSource& source, std::uint64_t offset) {
  if (offset < start_ || offset >= end_) {
    // Aligning down to 32 KiB leaves at least 32 KiB after the offset: offset 0x9000 loads 0x8000
    // to 0x18000.
    start_ = offset & ~std::uint64_t{kAlignment - 1};
    end_ = start_ + kWindowBytes;
    const std::uint32_t got = source.ReadAt(start_, kWindowBytes, buffer_.data());
    // validEnd_ marks how far the read delivered, capped at the window's size.
    validEnd_ = start_ + (got > kWindowBytes ? kWindowBytes : got);
  }
  if (offset < validEnd_) return buffer_[static_cast<std::size_t>(offset - start_)];
  return std::nullopt;
}

}  // namespace bravik
