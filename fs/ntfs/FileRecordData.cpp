// Attribute data of a loaded record, by clusters and by units: plain clusters read from the
// volume, those that follow each other at once (read errors reported per cluster), sparse ones as
// zeros, compressed units decoded from their data clusters.
#include <algorithm>
#include <cstring>

#include "services/OperationReport.h"
#include "fs/FsAnalyzer.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/Lznt1.h"
#include "services/TextIds.h"

namespace bravik::ntfs {

// Reads one cluster at `lcn` into `buffer`; `compressed` only picks the wording of a generic read
// error. Example: with 8 sectors per cluster, lcn 1000 and 8004 sectors on the volume, sectors
// 8000 to 8007 pass the end, so PositionNotReached comes back without a read.
ResultCode FileRecord::readPlainCluster(std::int64_t lcn, std::uint8_t* buffer,
                                        OperationReport* report, bool compressed) {
  const std::uint32_t spc = analyser_.sectorsPerCluster();
  const std::uint64_t first = static_cast<std::uint64_t>(lcn) * spc;
  const std::uint64_t total = analyser_.totalSectors();
  ResultCode error = 0;
  // The division test catches an lcn whose product with the sectors per cluster wrapped round 64
  // bits.
  if (first + spc > total || first / spc != static_cast<std::uint64_t>(lcn)) {
    error = rc::PositionNotReached;
  } else if (!analyser_.ReadClusters(first, 1, buffer, analyser_.bytesPerCluster(), error, true)) {
    if (succeeded(error)) error = rc::PositionNotReached;  // the medium ended early
  } else {
    return rc::Ok;
  }
  // Without a report the error is only returned; with one, the lines name the cluster, and a
  // position past the end also gets the volume and cluster sizes.
  if (!report) return error;
  const auto cluster = static_cast<unsigned long long>(lcn);
  if (error == kSectorNotFound || error == rc::PositionNotReached) {
    report->addResourceLine(ReportLineKind::Warning, TextId::BeyondVolume);
    report->addResourceLine(ReportLineKind::Plain, TextId::VolumeSize, {static_cast<unsigned long long>(total)});
    report->addResourceLine(ReportLineKind::Plain, TextId::ClusterSize, {analyser_.bytesPerCluster()});
    report->addResourceLine(ReportLineKind::Plain, TextId::ClusterNumber, {cluster});
  } else if (error == rc::WinDataError) {
    report->addResourceLine(ReportLineKind::Warning, TextId::BadSectorsInCluster, {cluster});
  } else {
    report->addResourceLine(ReportLineKind::Warning, compressed ? TextId::CompressedReadError : TextId::ReadError,
                            {error});
    report->addResourceLine(ReportLineKind::Plain, TextId::ClusterNumber, {cluster});
  }
  return error;
}

// Positions in `buffer` follow indices in `lcns`, so a skipped cluster leaves its slot as it was.
// Example: lcns {100, 101, 102, -1, 200} reads 100 to 102 in one call, skips index 3, then reads
// 200 into the fifth cluster. The first cluster that fails ends the walk with its error.
ResultCode FileRecord::readPlainClusters(const std::int64_t* lcns, std::uint32_t count,
                                         std::uint8_t* buffer, OperationReport* report,
                                         bool compressed) {
  const std::uint32_t spc = analyser_.sectorsPerCluster();
  const std::size_t clusterBytes = analyser_.bytesPerCluster();
  const std::uint64_t total = analyser_.totalSectors();
  for (std::uint32_t i = 0; i < count;) {
    if (lcns[i] < 0) {
      ++i;
      continue;
    }
    // A span of clusters that follow each other on the volume is read at once.
    std::uint32_t span = 1;
    while (i + span < count && lcns[i + span] == lcns[i] + static_cast<std::int64_t>(span)) ++span;
    const std::uint64_t first = static_cast<std::uint64_t>(lcns[i]) * spc;
    const std::uint64_t sectors = static_cast<std::uint64_t>(span) * spc;
    ResultCode error = 0;
    std::uint8_t* to = buffer + i * clusterBytes;
    const bool whole = first / spc == static_cast<std::uint64_t>(lcns[i]) && first + sectors <= total &&
                       analyser_.ReadClusters(first, span, to, span * clusterBytes, error, true);
    // A span that does not read whole is read again cluster by cluster, so that the report names
    // the cluster that failed.
    for (std::uint32_t k = 0; !whole && k < span; ++k) {
      // readPlainCluster repeats the bounds checks and adds the report lines for the cluster that
      // fails; the span is read again from its first cluster.
      const ResultCode code = readPlainCluster(lcns[i + k], to + k * clusterBytes, report, compressed);
      if (failed(code)) return code;
    }
    i += span;
  }
  return rc::Ok;
}

// A VCN that no part maps gives PositionNotReached. A compressed cluster costs all of its unit's
// data clusters, but only the chunks that cover it are decoded.
ResultCode FileRecord::readCluster(std::uint32_t type, AttrName name, std::uint64_t vcn,
                                   std::uint8_t* buffer, OperationReport* report) {
  const std::uint32_t clusterBytes = analyser_.bytesPerCluster();
  VcnMapping mapping;
  if (!mapVcn(type, name, vcn, mapping)) return rc::PositionNotReached;
  if (mapping.sparse) {
    std::memset(buffer, 0, clusterBytes);
    return rc::Ok;
  }
  if (!mapping.compressed) return readPlainCluster(mapping.lcn, buffer, report, false);
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(mapping.unitCount) * clusterBytes);
  for (std::uint32_t i = 0; i < mapping.unitCount; ++i) {
    const ResultCode code = readPlainCluster(mapping.unitLcns[i], packed.data() + static_cast<std::size_t>(i) * clusterBytes, report, true);
    if (failed(code)) return code;
  }
  // Zeroed because lznt1Decode leaves untouched what no chunk covers. Example: with 4096-byte
  // clusters and unit position 5, from is 20480; the chunks before it are stepped over and only
  // the chunk at 20480 is decoded.
  std::vector<std::uint8_t> unit(static_cast<std::size_t>(kUnitClusters) * clusterBytes, 0);
  const std::size_t from = static_cast<std::size_t>(mapping.unitPosition) * clusterBytes;
  const ResultCode code = lznt1Decode(packed.data(), packed.size(), unit.data(), unit.size(), from, clusterBytes);
  if (failed(code)) {
    if (report) report->addResourceLine(ReportLineKind::Warning, TextId::DecompressError, {code});
    return code;
  }
  std::memcpy(buffer, unit.data() + from, clusterBytes);
  return rc::Ok;
}

// The buffer is zeroed first, so sparse units, negative LCNs and decoded output shorter than the
// unit read as zeros. Plain units read all 16 LCNs; compressed ones read only their `dataCount`
// data clusters and decode the whole unit.
ResultCode FileRecord::readUnit(const CompressionUnit& unit, std::uint8_t* buffer,
                                OperationReport* report) {
  const std::size_t clusterBytes = analyser_.bytesPerCluster();
  const std::size_t unitBytes = kUnitClusters * clusterBytes;
  std::memset(buffer, 0, unitBytes);
  if (unit.kind == CompressionUnit::Sparse) return rc::Ok;
  if (unit.kind == CompressionUnit::Plain) return readPlainClusters(unit.lcns, kUnitClusters, buffer, report, false);
  std::vector<std::uint8_t> packed(unit.dataCount * clusterBytes);
  if (const ResultCode read = readPlainClusters(unit.lcns, unit.dataCount, packed.data(), report, true); failed(read))
    return read;
  const ResultCode code = lznt1Decode(packed.data(), packed.size(), buffer, unitBytes, 0, unitBytes);
  if (failed(code) && report) report->addResourceLine(ReportLineKind::Warning, TextId::DecompressError, {code});
  return code;
}

// Looks for the part at VCN 0 in this record, or through the first matching list entry in the
// record that holds it. A resident value is copied directly; otherwise the data is read cluster by
// cluster through a one-cluster cache. Reading stops at the first cluster that fails to map or
// read, and the bytes copied so far are returned.
std::uint32_t FileRecord::readData(std::uint32_t type, AttrName name, std::uint8_t* buffer,
                                   std::uint64_t offset, std::uint32_t length,
                                   OperationReport* report) {
  Attribute attribute = find(type, name);
  if (!attribute && listState_ == ListState::Loaded) {
    for (const ListEntry& entry : listEntries_) {
      if (entry.type != type || !entry.named(name) || entry.firstVcn != 0) continue;
      if (const FileRecord* holder = holderOf(entry)) attribute = holder->part(entry);
      // Only the first matching entry is tried. Without a holder the attribute stays missing, no
      // initialized size limits the read, and mapVcn decides each cluster.
      break;
    }
  }
  if (attribute && !attribute.nonResident()) {
    const std::uint8_t* value = attribute.value();
    const std::uint32_t size = attribute.valueLength();
    if (!value || offset >= size) return 0;
    const auto take = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, size - offset));
    std::memcpy(buffer, value + offset, take);
    return take;
  }
  const std::uint32_t clusterBytes = analyser_.bytesPerCluster();
  // A zero cluster size would make the VCN division below undefined.
  if (clusterBytes == 0) return 0;
  cache_.bytes.resize(clusterBytes);
  // Past the initialised size the data reads as zeros, without a look at its clusters.
  const std::uint64_t initialized =
      attribute && attribute.firstVcn() == 0 ? attribute.initializedSize() : UINT64_MAX;
  std::uint32_t copied = 0;
  // Example with 4096-byte clusters, offset 5000 and length 6000: VCN 1 from byte 904 gives 3192
  // bytes, then VCN 2 from byte 0 gives the remaining 2808.
  while (copied < length) {
    const std::uint64_t position = offset + copied;
    const std::uint64_t vcn = position / clusterBytes;
    const auto within = static_cast<std::uint32_t>(position % clusterBytes);
    const std::uint32_t take = std::min(clusterBytes - within, length - copied);
    if (position >= initialized) {
      std::memset(buffer + copied, 0, take);
      copied += take;
      continue;
    }
    // The named flag keeps a null name from matching a cached empty name.
    const bool hit = cache_.valid && cache_.vcn == vcn && cache_.type == type &&
                     cache_.named == (name != nullptr) && (!name || cache_.name == *name);
    if (!hit) {
      // Cleared before the read, so a failed read never leaves partial bytes marked as a cached
      // cluster.
      cache_.valid = false;
      if (failed(readCluster(type, name, vcn, cache_.bytes.data(), report))) break;
      cache_.type = type;
      cache_.name = name ? *name : std::u16string();
      cache_.named = name != nullptr;
      cache_.vcn = vcn;
      cache_.valid = true;
    }
    std::memcpy(buffer + copied, cache_.bytes.data() + within, take);
    // Example: with an initialized size of 10000, position 8192 and take 2808, the first 1808
    // bytes come from the cluster and the last 1000 are zeroed.
    if (position + take > initialized) {
      const auto valid = static_cast<std::size_t>(initialized - position);
      std::memset(buffer + copied + valid, 0, take - valid);
    }
    copied += take;
  }
  return copied;
}

}  // namespace bravik::ntfs
