/*
 * Searches a disk's sector range for lost partitions: the tables are walked, the whole disk is
 * admitted as a raw area, then the range is read chunk by chunk and every sector is handed to
 * SearchHits. A SearchState kept between calls lets a repeat on the same disk and selection skip
 * sectors already covered.
 */
#include "partitions/PartitionSearch.h"

#include <algorithm>
#include <vector>

#include "partitions/PartitionTableScan.h"
#include "partitions/RawAreaBootSector.h"
#include "partitions/SearchHits.h"

namespace bravik {

namespace {

bool cancelled(const PartitionSearchRequest& request) {
  return request.cancel && request.cancel->load();
}

// The whole disk as one raw area, so that it can be searched for files by their content.
void admitWholeDisk(DiskInfo& disk, const PartitionSearchRequest& request,
                    std::uint32_t bytesPerSector, std::uint64_t diskSectors) {
  const std::uint8_t factor = rawPartitionSectorsPerCluster(bytesPerSector);
  const BootSector boot =
      rawAreaBootSector(static_cast<std::uint16_t>(bytesPerSector), factor, diskSectors);
  PartitionInfo whole;
  whole.setDiskNumber(disk.number());
  whole.Set(bytesPerSector, FsRaw, 0, diskSectors, factor, boot.data(), 0, -1);
  disk.AddFound(whole, true, request.cancel, request.target);
}

void setProgress(SearchProgress* progress, std::uint64_t position, std::uint64_t first,
                 std::uint32_t bytesPerSector) {
  if (!progress) return;
  progress->position.store(position - first, std::memory_order_relaxed);
  // Dividing by 1024 before multiplying keeps the product small: sector 2,097,152 with 512-byte
  // sectors gives (2048 × 512) >> 10 = 1024 MiB.
  progress->megabytes.store(((position >> 10) * bytesPerSector) >> 10, std::memory_order_relaxed);
}

}  // namespace

ResultCode SearchPartitions(DiskSource& source, DiskInfo& disk,
                            const PartitionSearchRequest& request, SearchState& state) {
  DiskDevice& device = source.Device();
  const std::uint32_t bytesPerSector = device.BytesPerSector();
  if (bytesPerSector < 512) return rc::SectorSizeTooSmall;
  if (cancelled(request)) return rc::Ok;
  const std::uint64_t diskSectors = device.SectorCount();
  const std::uint64_t first = request.first;
  // An empty disk gives last 0, and the loop below never runs.
  const std::uint64_t last = diskSectors == 0 ? 0 : std::min(request.last, diskSectors - 1);
  if (request.progress) {
    request.progress->total.store(last >= first ? last - first : 0);
    setProgress(request.progress, first, first, bytesPerSector);
  }
  // With 512-byte sectors a chunk is 655360 / 512 = 1280 sectors; sectors larger than the chunk
  // size are read one at a time.
  const std::uint32_t chunk = std::max<std::uint32_t>(1, kSearchChunkBytes / bytesPerSector);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(chunk) * bytesPerSector);

  // A remembered interval from another disk or selection says nothing about this search, so it is
  // dropped.
  if (state.flags != request.scanFlags || state.disk != static_cast<std::int32_t>(disk.number())) {
    state.reset();
    state.flags = request.scanFlags;
    state.disk = static_cast<std::int32_t>(disk.number());
  }

  TableScanOptions tables;
  tables.flags = request.scanFlags | kScanRawPartitions;
  tables.firstStart = first;
  tables.lastStart = last;
  tables.cancel = request.cancel;
  tables.target = request.target;
  TableScanFindings findings;
  // The walk's result is not checked; the sector search goes on either way.
  ScanTables(source, disk, tables, &findings);
  admitWholeDisk(disk, request, bytesPerSector, diskSectors);

  SearchHits hits(disk, request, bytesPerSector, diskSectors, device.Geometry().sectorsPerTrack,
                  std::move(findings));
  ResultCode lastError = 0;
  std::uint64_t pos = first;
  while (diskSectors != 0 && pos <= last && !cancelled(request)) {
    setProgress(request.progress, pos, first, bytesPerSector);
    if (state.covers(pos)) {
      pos = state.scannedEnd;
      continue;
    }
    const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(chunk, last - pos + 1));
    ResultCode error = 0;
    const std::uint32_t delivered =
        source.Read(pos, buffer.data(), buffer.size(), error, wanted, 9, true);
    lastError = error;
    const std::size_t bytes = static_cast<std::size_t>(delivered) * bytesPerSector;
    for (std::uint32_t j = 0; j < delivered; ++j) {
      const std::size_t at = static_cast<std::size_t>(j) * bytesPerSector;
      // Each sector is examined with the rest of the chunk after it, so a test can look beyond one
      // sector.
      hits.examine(buffer.data() + at, bytes - at, pos + j);
    }
    // Advancing by the sectors asked for passes over a stretch whose read delivered fewer.
    pos += wanted;
  }
  // Only what was gone over is remembered; after a cancel, pos may stop short of last + 1.
  state.remember(first, std::min(pos, last + 1));
  setProgress(request.progress, std::min(pos, last + 1), first, bytesPerSector);
  disk.SortFound();
  // After a cancel this returns 0; otherwise it returns the error of the final read, which is 0
  // when that read succeeded.
  return cancelled(request) ? rc::Ok : lastError;
}

}  // namespace bravik
