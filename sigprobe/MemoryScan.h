#pragma once
// A reader and a result over a byte buffer, with the semantics of the host's own (the unit is a
// sector; seek clamps; find searches in 64 KiB pieces; copyTo hands over sector ranges): what the
// tests, the fuzz target, the benchmark and the probe tool run the processors with.
#include <cstdint>
#include <utility>
#include <vector>

#include "sigprobe/SigProbe.h"

namespace sigprobe {

class MemoryScanResult final : public ScanResult {
 public:
  explicit MemoryScanResult(std::int32_t typeId) : typeId_(typeId) {}
  void addCluster(std::uint64_t cluster) override { addClusterRange(cluster, cluster); }
  void addClusterRange(std::uint64_t first, std::uint64_t last) override;
  bool containsCluster(std::uint64_t cluster) const override;
  std::int32_t typeId() const override { return typeId_; }
  void setSize(std::uint64_t bytes) override { size_ = bytes; }
  std::uint64_t size() const override { return size_; }

  // The ranges in the order they were added, adjacent ones joined.
  const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges() const { return ranges_; }

 private:
  std::int32_t typeId_;
  std::uint64_t size_ = 0;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
};

// The buffer is the searched area: the candidate file starts at its first byte (or, with a start
// offset, that many bytes earlier, cut at the buffer's start as the host cuts at sector 0) and
// may run to its last byte, so a last sector shorter than the unit is still read whole.
class MemoryScanReader final : public ScanReader {
 public:
  MemoryScanReader(const std::uint8_t* bytes, std::size_t length, std::uint32_t sectorSize = 512);

  bool read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) override;
  std::uint64_t size() override { return length_; }
  bool seek(std::int64_t offset, std::uint64_t* newPosition, SeekOrigin origin) override;
  bool find(const void* pattern, std::uint32_t length, std::uint64_t limit,
            std::uint64_t* found) override;
  std::uint64_t clusterOf(std::uint64_t offset) override { return offset / sectorSize_; }
  bool copyTo(ScanResult* result, std::uint64_t first, std::uint64_t last) override;

  // How many read and find calls the processor made, and the bytes they asked for.
  std::uint64_t readCalls() const { return readCalls_; }
  std::uint64_t bytesAsked() const { return bytesAsked_; }

 private:
  const std::uint8_t* bytes_;
  std::uint64_t length_;
  std::uint32_t sectorSize_;
  std::uint64_t position_ = 0;
  std::uint64_t readCalls_ = 0;
  std::uint64_t bytesAsked_ = 0;
};

}  // namespace sigprobe
