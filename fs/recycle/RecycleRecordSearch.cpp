/*
 * Keeps, per phase, the offset of the first whole INFO2 record inside a cluster and the clusters
 * whose record there looks plausible, along with the sector ranges of index files already read.
 */
#include "fs/recycle/RecycleRecordSearch.h"

#include "fs/recycle/Info2Record.h"

namespace bravik::recycle {

bool RecycleRecordSearch::prepare(std::uint32_t clusterBytes) {
  for (auto& queue : queues_) {
    queue.clear();
    queue.shrink_to_fit();
  }
  found_ = false;
  clusterBytes_ = clusterBytes;
  active_ = clusterBytes >= 1024;
  offsets_.fill(-1);
  if (!active_) return false;
  // Where the first whole record starts in the n-th cluster of an INFO2 file, for n = 0, 1, ...
  std::uint64_t start = kInfo2HeaderBytes;
  for (std::size_t phase = 0; phase < kPhases; ++phase) {
    if (start + kInfo2RecordBytes <= clusterBytes) offsets_[phase] = static_cast<std::int64_t>(start);
    while (start < clusterBytes) start += kInfo2RecordBytes;
    start -= clusterBytes;
  }
  return true;
}

void RecycleRecordSearch::testCluster(const std::uint8_t* data, std::uint64_t firstSector) {
  if (!active_) return;
  for (std::size_t phase = 0; phase < kPhases; ++phase) {
    if (offsets_[phase] < 0 || !looksLikeInfo2Record(data + offsets_[phase])) continue;
    // A cluster inside an already-read range ends the test for every phase at once, so it is never
    // queued.
    if (inRanges(firstSector)) return;
    if (queues_[phase].size() < kMaxQueued) queues_[phase].push_back(firstSector);
    found_ = true;
  }
}

void RecycleRecordSearch::addRange(std::uint64_t first, std::uint64_t last) {
  if (first > last) std::swap(first, last);
  if (ranges_.size() < kMaxRanges) ranges_.emplace_back(first, last);
}

bool RecycleRecordSearch::inRanges(std::uint64_t sector) const {
  for (const auto& [first, last] : ranges_)
    if (sector >= first && sector <= last) return true;
  return false;
}

}  // namespace bravik::recycle
