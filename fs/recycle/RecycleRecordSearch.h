#pragma once
// The search for INFO2 records that no index file holds any more, in the clusters a scan of free
// space passes over (the FAT analysis' scan for lost folders, the NTFS extended search). An INFO2
// file is a 20-byte header and 800-byte records, so where whole records start inside one of its
// clusters depends only on the cluster's place in the file: 25 phases cover the places. A cluster
// with a plausible record at a phase's offset is queued under that phase; the recycle-bin scan in
// its extended form later reads the records from there (RecycleBinScan).
//
// The sectors of INFO2 files that the scan has read already (with what followed them on disk)
// are kept as ranges, and records found there are not queued: they are listed already.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace bravik::recycle {

class RecycleRecordSearch {
 public:
  static constexpr std::size_t kPhases = 25;
  // Queued sectors per phase and ranges kept, at most.
  static constexpr std::size_t kMaxQueued = 10485761;
  static constexpr std::size_t kMaxRanges = 65536;

  // Sets the phases for clusters of `clusterBytes` bytes and empties the queues. False (and the
  // search off) for clusters below 1024 bytes, which cannot hold a whole record at every phase.
  bool prepare(std::uint32_t clusterBytes);
  bool active() const { return active_; }
  // Looks for records in one cluster (`data`, the prepared cluster size) whose first sector is
  // `firstSector`.
  void testCluster(const std::uint8_t* data, std::uint64_t firstSector);
  // True once a cluster was queued since prepare().
  bool found() const { return found_; }

  // The offset of phase `phase` inside a cluster, or -1 when no whole record starts in it.
  std::int64_t phaseOffset(std::size_t phase) const { return offsets_[phase]; }
  const std::vector<std::uint64_t>& queued(std::size_t phase) const { return queues_[phase]; }

  // The INFO2 sectors read, inclusive ranges.
  void clearRanges() { ranges_.clear(); }
  void addRange(std::uint64_t first, std::uint64_t last);
  bool inRanges(std::uint64_t sector) const;

 private:
  std::uint32_t clusterBytes_ = 0;
  bool active_ = false;
  bool found_ = false;
  std::array<std::int64_t, kPhases> offsets_{};
  std::array<std::vector<std::uint64_t>, kPhases> queues_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
};

}  // namespace bravik::recycle
