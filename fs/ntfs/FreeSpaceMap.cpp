/*
 * Tests clusters against the unnamed $DATA of $Bitmap: bit (cluster & 7) of byte cluster / 8,
 * where a clear bit means free. init must load the record first; until then, or when its size is
 * not found, the bitmap has 0 bytes and every cluster counts as used. byteAt serves bytes from a
 * four-slot sector cache filled in turn. A memory failure there makes every cluster count as free,
 * while a read failure makes only that cluster count as used.
 */
#include "fs/ntfs/FreeSpaceMap.h"

#include <new>

#include "services/OperationReport.h"
#include "fs/FsAnalyzer.h"

namespace bravik::ntfs {

FreeSpaceMap::FreeSpaceMap(FsAnalyzer& analyser, std::uint64_t totalClusters,
                           OperationReport* report)
    : record_(analyser), report_(report), totalClusters_(totalClusters) {}

ResultCode FreeSpaceMap::init(FileRecord& mft, std::uint64_t offset) {
  std::uint64_t next = 0;
  const ResultCode code = record_.loadFromMft(mft, offset, next, report_);
  if (failed(code)) return code;
  offset_ = offset;
  std::uint64_t allocated = 0;
  if (!record_.sizes(AttrData, nullptr, bitmapBytes_, allocated)) bitmapBytes_ = 0;
  return rc::Ok;
}

const std::uint8_t* FreeSpaceMap::byteAt(std::uint64_t byte) {
  const std::uint32_t blockBytes = record_.analyser().bytesPerSector();
  if (cache_.empty()) {
    try {
      cache_.assign(static_cast<std::size_t>(kBlocks) * blockBytes, 0);
    } catch (const std::bad_alloc&) {
      if (report_) report_->add(ReportLineKind::Error, "Bitmap: not enough memory.\n");
      failed_ = true;
      return nullptr;
    }
  }
  const auto block = static_cast<std::int64_t>(byte / blockBytes);
  int slot = -1;
  for (int i = 0; i < kBlocks; ++i)
    if (blockNumbers_[i] == block) slot = i;
  if (slot < 0) {
    slot = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % kBlocks;
    // Marked empty before the read, so a failed read leaves no block number over partly
    // overwritten bytes. Example: with 512-byte sectors, byte 1300 is block 2, at offset 276 in
    // its slot.
    blockNumbers_[slot] = -1;
    std::uint8_t* target = cache_.data() + static_cast<std::size_t>(slot) * blockBytes;
    if (record_.readData(AttrData, nullptr, target, static_cast<std::uint64_t>(block) * blockBytes,
                         blockBytes, report_) == 0)
      return nullptr;
    blockNumbers_[slot] = block;
  }
  return cache_.data() + static_cast<std::size_t>(slot) * blockBytes + byte % blockBytes;
}

bool FreeSpaceMap::isFree(std::uint64_t cluster) {
  if (failed_) return true;
  const std::uint64_t byte = cluster >> 3;
  if (byte >= bitmapBytes_) return false;
  const std::uint8_t* p = byteAt(byte);
  if (failed_) return true;
  return p && (*p & (1u << (cluster & 7))) == 0;
}

bool FreeSpaceMap::nextFree(std::uint64_t& cluster) {
  // Keeps the increment from wrapping to cluster 0.
  if (cluster == UINT64_MAX) return false;
  ++cluster;
  if (cluster >= totalClusters_) return false;
  if (failed_) return true;
  while (cluster < totalClusters_) {
    const std::uint64_t byte = cluster >> 3;
    if (byte >= bitmapBytes_) return false;
    const std::uint8_t* p = byteAt(byte);
    if (failed_) return true;
    if (!p) return false;
    if (*p == 0xFF) {
      // A full byte sends the search to the next byte's first cluster: cluster 19 in an all-used
      // byte 2 moves to 24.
      cluster = (byte + 1) << 3;
      continue;
    }
    if ((*p & (1u << (cluster & 7))) == 0) return true;
    ++cluster;
  }
  return false;
}

}  // namespace bravik::ntfs
