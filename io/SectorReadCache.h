#pragma once
// The sector viewer's read cache: one 64 KiB window of the source, aligned to 32 KiB, so that
// painting and the caret's neighbourhood do not read the source per byte. A short or failed read
// leaves the rest of the window unreadable until the window moves.
#include <cstdint>
#include <optional>
#include <vector>

#include "base/RefCounted.h"
#include "io/SectorViewSource.h"

namespace bravik {

class SectorReadCache {
 public:
  static constexpr std::uint32_t kWindowBytes = 65536;
  static constexpr std::uint32_t kAlignment = 32768;

  SectorReadCache() : buffer_(kWindowBytes) {}

  // Empties the window (the source changed).
  void clear() { start_ = end_ = validEnd_ = 0; }
  // The byte at `offset` of `source`, or nothing when it cannot be read.
  std::optional<std::uint8_t> byteAt(SectorViewSource& source, std::uint64_t offset);

 private:
  std::vector<std::uint8_t> buffer_;
  std::uint64_t start_ = 0;
  std::uint64_t end_ = 0;
  std::uint64_t validEnd_ = 0;
};

}  // namespace bravik
