#pragma once
// A sector-viewer source over bytes in memory, for tests: optional unreadable bytes from
// `holeStart` on (reads stop short before them and deliver nothing inside them), and a count of
// the reads made.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "io/SectorViewSource.h"

namespace bravik::test {

class MemoryViewSource final : public SectorViewSource {
 public:
  MemoryViewSource(std::vector<std::uint8_t> bytes, std::uint32_t sectorSize, std::uint32_t clusterSize = 4096)
      : bytes_(std::move(bytes)), sectorSize_(sectorSize), clusterSize_(clusterSize) {}

  static Ref<MemoryViewSource> make(std::vector<std::uint8_t> bytes, std::uint32_t sectorSize,
                                    std::uint32_t clusterSize = 4096) {
    return Ref<MemoryViewSource>::adopt(new MemoryViewSource(std::move(bytes), sectorSize, clusterSize));
  }

  // Bytes from `start` up to `end` cannot be read.
  void setHole(std::uint64_t start, std::uint64_t end) { holeStart_ = start, holeEnd_ = end; }
  int reads() const { return reads_.load(); }

  std::uint64_t TotalSize() const override { return bytes_.size(); }
  std::uint32_t SectorSize() const override { return sectorSize_; }
  std::uint32_t ClusterSize() const override { return clusterSize_; }

 protected:
  std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, void* buffer) override {
    ++reads_;
    if (offset >= bytes_.size()) return 0;
    std::uint64_t end = std::min<std::uint64_t>(offset + count, bytes_.size());
    if (offset < holeEnd_ && end > holeStart_) {
      if (offset >= holeStart_) return 0;
      end = holeStart_;
    }
    std::memcpy(buffer, bytes_.data() + offset, static_cast<std::size_t>(end - offset));
    return static_cast<std::uint32_t>(end - offset);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t sectorSize_;
  std::uint32_t clusterSize_;
  std::uint64_t holeStart_ = UINT64_MAX;
  std::uint64_t holeEnd_ = UINT64_MAX;
  std::atomic<int> reads_{0};
};

// `size` bytes counting up from 0 (byte i is i mod 251, so no short period lines up with a block).
inline std::vector<std::uint8_t> countingBytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 251);
  return bytes;
}

}  // namespace bravik::test
