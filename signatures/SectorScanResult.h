#pragma once
// What one candidate of the signature search occupies: the absolute sectors that a processor
// hands over (the scan readers' unit is one sector), in the order it hands them, and the file's
// size in bytes.
#include <cstdint>

#include "fs/RunList.h"
#include "sigprobe/SigProbe.h"

namespace bravik {

class SectorScanResult final : public sigprobe::ScanResult {
 public:
  explicit SectorScanResult(std::int32_t typeId) : typeId_(typeId) {}

  void addCluster(std::uint64_t sector) override { addClusterRange(sector, sector); }
  // Adds the range to the run list (RunList::add). A range beyond the 32-bit sector numbers of a
  // run list cannot be stored: the result then no longer describes its file (complete()).
  void addClusterRange(std::uint64_t first, std::uint64_t last) override;
  bool containsCluster(std::uint64_t sector) const override;
  std::int32_t typeId() const override { return typeId_; }
  void setSize(std::uint64_t bytes) override { size_ = bytes; }
  std::uint64_t size() const override { return size_; }

  const RunList& sectors() const { return sectors_; }
  // False once a range could not be stored.
  bool complete() const { return complete_; }

 private:
  std::int32_t typeId_;
  RunList sectors_;
  std::uint64_t size_ = 0;
  bool complete_ = true;
};

}  // namespace bravik
