// The extended search: reads the volume in pieces of 1 MB and lists the file records it finds
// outside the $MFT as deleted entries. As the continuation of every analysis it looks only just
// past where the $MFT walk ended and stops at the first piece without a record; as the explicit
// deep analysis it scans the tail of the volume from there and then the head before it. What was
// scanned is remembered, so later runs do not look for records there again.
//
// Each piece goes through the per-piece searches in turn: the record search, then (in the
// explicit mode only) the search for recycle-bin index records in its free clusters and the
// file-type signature search at the start of every free cluster (of every cluster where used ones
// are scanned too) where nothing was found before. The signature and recycle-bin searches are not
// limited by what earlier runs scanned for records; when the latter found records, the
// recycle-bin scan reads them at the end.
#include <algorithm>
#include <cstring>
#include <memory>

#include "services/OperationReport.h"
#include "fs/SignatureSearch.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "io/SectorSource.h"
#include "services/TextIds.h"

namespace bravik {

using namespace ntfs;

namespace {

constexpr std::uint32_t kPieceBytes = 1048576;
constexpr std::uint32_t kProgressPieces = 101;
constexpr std::uint32_t kRootRecord = 5;

}  // namespace

struct NtfsAnalyzer::SearchRun {
  explicit SearchRun(MftWalk& placer) : walk(placer) {}
  // Places the records found.
  MftWalk& walk;
  bool continuation = false;
  bool records = false;
  // The search for recycle-bin index records (the explicit mode, when the setting allows it and
  // clusters can hold a whole record).
  bool recycle = false;
  // The signature search of this run; null when it is off.
  std::unique_ptr<ClusterSearch> signatures;
  bool skipUsed = false;
  std::uint64_t pieceClusters = 1;
  std::vector<std::uint8_t> buffer;
  // The scanned ranges as they were before this run, half-open [start, end).
  std::int64_t headStart, headEnd, tailStart, tailEnd;
  std::uint32_t progressShift = 0;
  std::uint64_t piecesDone = 0;
};

bool NtfsAnalyzer::skipCluster(const SearchRun& run, std::uint64_t cluster) const {
  const auto c = static_cast<std::int64_t>(cluster);
  if (run.headStart >= 0 && c >= run.headStart && c < run.headEnd) return true;
  if (run.tailStart >= 0 && c >= run.tailStart && c < run.tailEnd) return true;
  auto it = std::upper_bound(mftRuns_.begin(), mftRuns_.end(), cluster,
                             [](std::uint64_t v, const auto& r) { return v < r.first; });
  return it != mftRuns_.begin() && cluster < std::prev(it)->second;
}

std::uint32_t NtfsAnalyzer::searchRecords(SearchRun& run, std::uint64_t firstCluster,
                                          std::uint64_t clusters, std::uint32_t skipSectors) {
  const std::uint32_t bps = bytesPerSector();
  const std::uint32_t spc = sectorsPerCluster();
  const std::uint64_t sectors = clusters * spc;
  std::uint32_t found = 0;
  FileRecord record(*this);
  for (std::uint64_t s = skipSectors; s < sectors; ++s) {
    const std::uint64_t cluster = firstCluster + s / spc;
    if ((s % spc == 0 || s == skipSectors) && skipCluster(run, cluster)) {
      s = (s / spc + 1) * spc - 1;
      continue;
    }
    const std::uint8_t* sector = run.buffer.data() + s * bps;
    if (std::memcmp(sector, "FILE", 4) != 0) continue;
    // The record is read from the piece: the cluster holding it becomes the read window.
    const std::uint64_t clusterInPiece = s / spc;
    SetReadWindow(cluster * spc, run.buffer.data() + clusterInPiece * spc * bps, bytesPerCluster());
    std::uint64_t next = 0;
    ResultCode code = record.loadAtVolumeOffset((firstCluster * spc + s) * bps, next, nullptr);
    if (succeeded(code) && record.hasAttributeList() && !record.isDirectory()) code = kSkipRecord;
    if (failed(code) && code != kSkipRecord) continue;
    ++found;
    run.walk.placeFoundRecord(record, succeeded(code));
  }
  return found;
}

void NtfsAnalyzer::searchRecycleRecords(SearchRun& run, std::uint64_t firstCluster,
                                        std::uint64_t clusters) {
  const std::uint32_t clusterBytes = bytesPerCluster();
  const bool freeOnly = run.skipUsed && freeSpace_;
  for (std::uint64_t i = 0; i < clusters; ++i) {
    const std::uint64_t cluster = firstCluster + i;
    if (freeOnly && !freeSpace_->isFree(cluster)) continue;
    recycleRecords().testCluster(run.buffer.data() + i * clusterBytes, cluster * sectorsPerCluster());
  }
}

void NtfsAnalyzer::searchSignatures(SearchRun& run, std::uint64_t firstCluster,
                                    std::uint64_t clusters) {
  const std::uint32_t clusterBytes = bytesPerCluster();
  const bool freeOnly = run.skipUsed && freeSpace_;
  for (std::uint64_t i = 0; i < clusters; ++i) {
    const std::uint64_t cluster = firstCluster + i;
    // Marks are kept for 32-bit cluster numbers; a cluster beyond them could never be marked.
    if (cluster > UINT32_MAX) return;
    if (freeOnly && !freeSpace_->isFree(cluster)) continue;
    if (marks_.test(static_cast<std::uint32_t>(cluster))) continue;
    run.signatures->examine(run.buffer.data() + i * clusterBytes, clusterBytes,
                            static_cast<std::uint32_t>(cluster), cluster * sectorsPerCluster());
  }
}

std::uint64_t NtfsAnalyzer::searchPass(SearchRun& run, AnalysisContext& context,
                                       std::uint64_t from, std::uint64_t to,
                                       std::uint32_t skipSectors, ResultCode& result) {
  const std::uint32_t spc = sectorsPerCluster();
  std::uint64_t cluster = from;
  for (bool firstPiece = true; cluster < to; firstPiece = false) {
    if (context.cancelled()) {
      result = rc::Ok;
      return cluster;
    }
    if (run.piecesDone++ % kProgressPieces == 0 && context.progress)
      context.progress->setPosition(static_cast<std::uint32_t>(cluster >> run.progressShift));
    const std::uint64_t n = std::min(run.pieceClusters, to - cluster);
    if (run.skipUsed && freeSpace_) {
      bool anyFree = false;
      for (std::uint64_t c = cluster; c < cluster + n && !anyFree; ++c) anyFree = freeSpace_->isFree(c);
      if (!anyFree) {
        cluster += n;
        continue;
      }
    }
    ResultCode error = 0;
    const auto count = static_cast<std::uint32_t>(n * spc);
    if (ReadSectors(cluster * spc, run.buffer.data(), run.buffer.size(), error, count, true, true) != count) {
      result = failed(error) ? error : rc::PositionNotReached;
      return cluster;
    }
    std::uint32_t found = 0;
    if (run.records) found = searchRecords(run, cluster, n, firstPiece ? skipSectors : 0);
    if (run.recycle) searchRecycleRecords(run, cluster, n);
    if (run.signatures) searchSignatures(run, cluster, n);
    cluster += n;
    if (run.continuation && found == 0) break;
  }
  return cluster;
}

void NtfsAnalyzer::noteMftRuns(std::uint64_t mftVcn) {
  mftRuns_.clear();
  bool resident = false;
  for (const Attribute& part : mftRecord_.parts(AttrData, nullptr, resident)) {
    std::vector<DataRun> runs;
    if (!part.runs(runs)) continue;
    for (const DataRun& r : runs)
      if (!r.sparse() && r.vcn < mftVcn)
        mftRuns_.emplace_back(r.lcn, r.lcn + std::min(r.length, mftVcn - r.vcn));
  }
  std::sort(mftRuns_.begin(), mftRuns_.end());
}

void NtfsAnalyzer::prepareSearchRun(SearchRun& run, std::uint64_t totalClusters,
                                    AnalysisContext& context) {
  const std::uint32_t clusterBytes = bytesPerCluster();
  run.pieceClusters = std::max<std::uint64_t>(1, kPieceBytes / clusterBytes);
  run.buffer.assign(run.pieceClusters * clusterBytes, 0);
  while ((totalClusters >> run.progressShift) > UINT32_MAX) ++run.progressShift;
  context.progress->setRange(static_cast<std::uint32_t>(totalClusters >> run.progressShift));
  const bool onDisk = source() && source()->Descriptor() &&
                      source()->Descriptor()->Kind() == SourceKind::Partition;
  run.skipUsed = !run.continuation && (!onDisk || !options().fullAnalysing);
  run.headStart = headStart_;
  run.headEnd = headEnd_;
  run.tailStart = tailStart_;
  run.tailEnd = tailEnd_;
}

ResultCode NtfsAnalyzer::deepAnalyse(bool continuation, AnalysisContext& context) {
  if (context.cancelled()) return rc::Ok;
  MftWalk walk = this->walk(context);
  walk.beginFoundRecords();
  const std::uint32_t spc = sectorsPerCluster();
  const std::uint32_t clusterBytes = bytesPerCluster();
  if (!mftLoaded() || spc == 0 || clusterBytes == 0) return rc::Ok;
  const std::uint64_t mftVcn = walkState_.position / clusterBytes;
  std::uint32_t skip = static_cast<std::uint32_t>(walkState_.position / bytesPerSector() - mftVcn * spc);

  SearchRun run(walk);
  run.continuation = continuation;
  run.records = continuation || options().searchFileRecords;
  if (!continuation) {
    // Null when every type is excluded: the search is then off without a word.
    if (const SignatureSearch* library = signatureSearch(); library && library->isBound())
      run.signatures = library->beginSearch(*this, context, walkState_.rootItem);
    else if (context.report)
      context.report->addResourceLine(ReportLineKind::Warning, TextId::NoSignatureLibrary);
  }
  run.recycle = !continuation && options().searchRecycleRecords &&
                recycleRecords().prepare(clusterBytes);
  if (!run.records && !run.signatures && !run.recycle) return rc::Ok;

  std::uint64_t tailStart = 0;
  VcnMapping mapping;
  if (mftRecord_.mapVcn(AttrData, nullptr, mftVcn, mapping) && mapping.lcn >= 0) {
    tailStart = static_cast<std::uint64_t>(mapping.lcn);
  } else {
    tailStart = mftLcn();
    skip = 0;
  }
  noteMftRuns(mftVcn);
  const std::uint64_t total = totalSectors() / spc;
  prepareSearchRun(run, total, context);

  ResultCode result = rc::Ok;
  if (tailStart_ == -1) tailStart_ = tailEnd_ = static_cast<std::int64_t>(tailStart);
  std::uint64_t reached = searchPass(run, context, tailStart, total, skip, result);
  if (static_cast<std::int64_t>(reached) > tailEnd_) tailEnd_ = static_cast<std::int64_t>(reached);
  if (!continuation && succeeded(result) && !context.cancelled()) {
    if (headStart_ == -1) headStart_ = 0;
    reached = searchPass(run, context, 0, tailStart, 0, result);
    if (static_cast<std::int64_t>(reached) > headEnd_) headEnd_ = static_cast<std::int64_t>(reached);
  }
  context.progress->setPosition(0);
  // The continuation is part of the analysis, which has said it finished already.
  if (!continuation && context.report)
    context.report->addResourceLine(ReportLineKind::Plain, TextId::AnalysisFinished);
  if (run.recycle && !context.cancelled()) {
    makeRecycleFolder(context);
    scanRecycleRecords(context, kRootRecord);
  }
  return result;
}

}  // namespace bravik
