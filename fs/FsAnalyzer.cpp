/*
 * Reads sectors for every analyser. ReadSectors serves a leading run of sectors from a one-cluster
 * read window filled by SetReadWindow, reads the rest from the source, and then lays the source's
 * replacement boot sector over its sector. ReadClusters, readRunList and writeRunListFile all read
 * through ReadSectors. setGeometry sets the sector and cluster sizes that the window, the shifts
 * and the run-list arithmetic use; the defaults are 512-byte sectors and 8-sector clusters. The
 * recycle-bin scans pass the analyser itself, with its record search, to the recycle module.
 */
#include "fs/FsAnalyzer.h"

#include <algorithm>
#include <cstring>

#include "fs/ContentCopy.h"
#include "fs/recycle/RecycleBinScan.h"
#include "services/OperationReport.h"

namespace bravik {

namespace {

// Floor of log2: 4096 gives 12, 1536 gives 10, and 0 or 1 give 0. The shift < 31 bound keeps 1u <<
// (shift + 1) within 32 bits.
std::uint32_t log2Of(std::uint32_t value) {
  std::uint32_t shift = 0;
  while (shift < 31 && (1u << (shift + 1)) <= value) ++shift;
  return shift;
}

// Run-list files are read and written in pieces of this many sectors.
constexpr std::uint32_t kRunChunkSectors = 128;

}  // namespace

FsAnalyzer::FsAnalyzer() = default;

FsAnalyzer::~FsAnalyzer() {
  if (source_) source_->Close();
}

bool FsAnalyzer::loadBootSector(ResultCode& error) {
  // A replacement boot sector is copied as is, with no read.
  if (const std::uint8_t* copy = source_ ? source_->BootCopy() : nullptr) {
    std::memcpy(bootSector_, copy, sizeof bootSector_);
    return true;
  }
  // raw keeps ReadSectors from laying the replacement over sector 0; success means exactly one
  // sector arrived.
  return ReadSectors(0, bootSector_, sizeof bootSector_, error, 1, false, true) == 1;
}

// The base ignores `quiet` and the report; it only keeps the source and reports whether one was
// given.
bool FsAnalyzer::open(const Ref<SectorSource>& source, bool, OperationReport*) {
  source_ = source;
  return static_cast<bool>(source_);
}

// With 512-byte sectors and 8 sectors per cluster this gives 4096-byte clusters, sectorShift_ 9
// and clusterShift_ 12.
void FsAnalyzer::setGeometry(std::uint32_t bytesPerSector, std::uint32_t sectorsPerCluster) {
  bytesPerSector_ = bytesPerSector;
  sectorShift_ = log2Of(bytesPerSector);
  sectorsPerCluster_ = sectorsPerCluster;
  bytesPerCluster_ = bytesPerSector * sectorsPerCluster;
  clusterShift_ = log2Of(bytesPerCluster_);
}

std::uint32_t FsAnalyzer::ReadSectors(std::uint64_t first, void* buffer, std::size_t bufferSize,
                                      ResultCode& error, std::uint32_t count, bool zeroBadSectors,
                                      bool raw) {
  error = 0;
  // Recorded before any check, so lastRequestedSector() reflects failed calls too.
  lastRequested_ = first;
  if (!source_ || count == 0) {
    error = kNoSourceOrCount;
    return 0;
  }
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint32_t delivered = 0;
  // Sectors the window holds are copied from memory.
  if (!window_.empty() && window_.size() != bytesPerCluster_) {
    window_.clear();
    windowFirst_ = UINT64_MAX;
    windowBytes_ = 0;
  } else if (!window_.empty() && windowFirst_ != UINT64_MAX) {
    while (delivered < count) {
      const std::uint64_t sector = first + delivered;
      // Only sectors from the start of the request are served from the window. With windowFirst_
      // 100, 4096 window bytes and 512-byte sectors, a request for 8 sectors at 104 gets 104–107
      // from memory and 108–111 from the source.
      if (sector < windowFirst_) break;
      const std::uint64_t at = (sector - windowFirst_) * bytesPerSector_;
      if (at + bytesPerSector_ > windowBytes_) break;
      if ((static_cast<std::size_t>(delivered) + 1) * bytesPerSector_ > bufferSize) break;
      std::memcpy(out + static_cast<std::size_t>(delivered) * bytesPerSector_, window_.data() + at,
                  bytesPerSector_);
      ++delivered;
    }
  }
  if (delivered < count) {
    const std::size_t used = static_cast<std::size_t>(delivered) * bytesPerSector_;
    // The source gets only the part of the buffer that is still free.
    delivered += source_->Read(first + delivered, out + used, bufferSize - used, error,
                               count - delivered, sectorShift_, zeroBadSectors);
  }
  // The replacement boot sector stands in for the sector where the file system expects it.
  const std::uint8_t* copy = source_->BootCopy();
  const std::uint64_t bootIndex = bootSectorIndex();
  // Only reads that start at sector 2 or below and actually delivered the boot index get the
  // overlay. At most 512 bytes are copied, so a larger sector keeps its remaining bytes from the
  // volume.
  if (!raw && copy && first <= 2 && bootIndex >= first && bootIndex < first + delivered)
    std::memcpy(out + (bootIndex - first) * bytesPerSector_, copy,
                std::min<std::size_t>(512, bytesPerSector_));
  return delivered;
}

bool FsAnalyzer::ReadClusters(std::uint64_t firstSector, std::uint32_t clusterCount, void* buffer,
                              std::size_t bufferSize, ResultCode& error, bool zeroBadSectors) {
  const std::uint64_t sectors = static_cast<std::uint64_t>(clusterCount) * sectorsPerCluster_;
  // A sector count that does not fit the 32-bit count of ReadSectors is refused rather than
  // truncated.
  if (sectors > UINT32_MAX) {
    error = rc::BufferTooSmall;
    return false;
  }
  const auto count = static_cast<std::uint32_t>(sectors);
  return ReadSectors(firstSector, buffer, bufferSize, error, count, zeroBadSectors) == count;
}

void FsAnalyzer::SetReadWindow(std::uint64_t firstSector, const void* data, std::size_t size) {
  // When the window already starts at this sector and holds at least `size` bytes, the copy is
  // skipped.
  if (firstSector == windowFirst_ && size <= windowBytes_ && window_.size() == bytesPerCluster_)
    return;
  if (window_.size() != bytesPerCluster_) window_.assign(bytesPerCluster_, 0);
  // Anything past one cluster is cut off.
  windowBytes_ = std::min(size, window_.size());
  std::memcpy(window_.data(), data, windowBytes_);
  windowFirst_ = firstSector;
}

bool FsAnalyzer::readRunList(std::uint64_t size, const RunList& runs, std::uint64_t offset,
                             std::uint32_t count, void* buffer, std::uint32_t& bytesRead) {
  bytesRead = 0;
  // An offset at or past the end reads nothing and succeeds.
  if (offset >= size) return true;
  const std::uint64_t wanted = std::min<std::uint64_t>(count, size - offset);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kRunChunkSectors) * bytesPerSector_);
  std::uint64_t position = 0;  // byte position of the current range in the content
  for (const SectorRange& range : runs.ranges()) {
    // Ranges are inclusive: first 10 and last 13 is 4 sectors, 2048 bytes at 512-byte sectors.
    const std::uint64_t rangeBytes = (static_cast<std::uint64_t>(range.last) - range.first + 1) * bytesPerSector_;
    // Ranges that end before the current read position are skipped, and only their length is
    // added.
    if (offset + bytesRead >= position + rangeBytes) {
      position += rangeBytes;
      continue;
    }
    while (bytesRead < wanted && offset + bytesRead < position + rangeBytes) {
      const std::uint64_t inRange = offset + bytesRead - position;
      const std::uint64_t sector = range.first + inRange / bytesPerSector_;
      const std::uint64_t sectorsLeft = static_cast<std::uint64_t>(range.last) - sector + 1;
      // At most 128 sectors per read, and never past the end of the range.
      const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kRunChunkSectors, sectorsLeft));
      ResultCode error = 0;
      const std::uint32_t got = ReadSectors(sector, chunk.data(), chunk.size(), error, n, true);
      if (got != n) return false;
      // Only the first read can start inside a sector. Offset 700 with 512-byte sectors in a range
      // from sector 10 reads from sector 11 and skips 188 bytes; later reads start on a sector
      // boundary.
      const std::uint64_t skip = inRange % bytesPerSector_;
      const std::uint64_t take = std::min<std::uint64_t>(static_cast<std::uint64_t>(n) * bytesPerSector_ - skip,
                                                         wanted - bytesRead);
      std::memcpy(out + bytesRead, chunk.data() + skip, static_cast<std::size_t>(take));
      bytesRead += static_cast<std::uint32_t>(take);
    }
    position += rangeBytes;
    if (bytesRead >= wanted) break;
  }
  // False when the runs end before `wanted` bytes were found.
  return bytesRead == wanted;
}

bool FsAnalyzer::writeRunListFile(const std::string& outputPath, std::uint64_t size,
                                  const RunList& runs, RecoveryControl* job,
                                  OperationReport* report) {
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kRunChunkSectors) * bytesPerSector_);
  const std::vector<SectorRange>& ranges = runs.ranges();
  std::size_t index = 0;
  std::uint64_t sector = ranges.empty() ? 0 : ranges.front().first;
  // copyContent pulls one piece per call. `index` and `sector` persist between calls and walk the
  // ranges in order.
  auto next = [&]() {
    while (index < ranges.size() && sector > ranges[index].last) {
      // Moving to the next range restarts `sector` at that range's first sector.
      if (++index < ranges.size()) sector = ranges[index].first;
    }
    // The runs end before the size: the file cannot be whole.
    if (index == ranges.size()) return ContentPiece::failure();
    const auto n = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kRunChunkSectors, ranges[index].last - sector + 1));
    // Unreadable sectors come back as zeros; a read that fails otherwise ends the file.
    ResultCode error = 0;
    const std::uint32_t got = ReadSectors(sector, chunk.data(), chunk.size(), error, n, true);
    if (got == 0) {
      if (report) report->addSystemError(error);
      return ContentPiece::failure();
    }
    // A short read advances only by what arrived, so the next call continues at the first missing
    // sector.
    sector += got;
    return ContentPiece::data(chunk.data(), static_cast<std::uint64_t>(got) * bytesPerSector_);
  };
  return copyContent(next, size, outputPath, job, report);
}

ResultCode FsAnalyzer::scanRecycleBins(AnalysisContext& context, std::uint32_t folderId) {
  return recycle::scanRecycleBins(*this, recycleRecords_, context, folderId, false);
}

ResultCode FsAnalyzer::scanRecycleRecords(AnalysisContext& context, std::uint32_t folderId) {
  // When the free-space scan queued no records, there is no second pass.
  if (!recycleRecords_.found()) return rc::Ok;
  return recycle::scanRecycleBins(*this, recycleRecords_, context, folderId, true);
}

}  // namespace bravik
