/*
 * Searches one handed-over cluster. examine() asks detectNext for each next type whose check
 * accepts the bytes. It runs that type's processor through a reader of the whole volume and, for a
 * free NTFS cluster with a short check list, again through a reader of free clusters only. Each
 * accepted result is filed in the analyser's collection. The MP3, MPEG and backup position sets
 * belong to the step, so they hold across every cluster it examines.
 */
#include "signatures/SignatureStep.h"

#include "fs/ClusterMarks.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "signatures/FreeClusterScanReader.h"
#include "signatures/SectorScanResult.h"
#include "signatures/SignatureLibrary.h"

namespace bravik {

namespace {

void appendRanges(RunList& positions, const RunList& found) {
  for (const SectorRange& range : found.ranges()) positions.add(range.first, range.last);
}

}  // namespace

SignatureStep::SignatureStep(const SignatureLibrary& library, CheckList checks,
                             FsAnalyzer& analyser, AnalysisContext& context, TreeItem anchor)
    : library_(library),
      checks_(std::move(checks)),
      analyser_(analyser),
      context_(context),
      anchor_(anchor) {}

RunList* SignatureStep::positionsOf(std::int32_t typeId) {
  switch (typeId) {
    case kMp3:
      return &mp3Positions_;
    case kMpeg:
      return &mpegPositions_;
    case kNtBackup:
      return &backupPositions_;
    default:
      return nullptr;
  }
}

ntfs::FreeSpaceMap* SignatureStep::secondAttemptMap(std::uint64_t firstSector) {
  // The first sector becomes a cluster by dividing by sectors per cluster. For example, sector
  // 4100 with 8 sectors per cluster is cluster 512, which must be free in the map.
  if (analyser_.kind() != FsNtfs || checks_.size() >= kSecondAttemptTypes) return nullptr;
  auto* ntfsAnalyser = dynamic_cast<NtfsAnalyzer*>(&analyser_);
  ntfs::FreeSpaceMap* map = ntfsAnalyser ? ntfsAnalyser->freeSpaceMap() : nullptr;
  const std::uint32_t sectorsPerCluster = analyser_.sectorsPerCluster();
  if (!map || sectorsPerCluster == 0 || !map->isFree(firstSector / sectorsPerCluster))
    return nullptr;
  return map;
}

void SignatureStep::file(const SectorScanResult& result, std::uint32_t markKey, bool& marked) {
  FoundByTypeCollection* collection = analyser_.foundByType();
  if (!collection) return;
  const ResultCode code = collection->addFoundFile(library_, result.typeId(), result.sectors(),
                                                   result.size(), context_, anchor_);
  // A file that could not be added does not mark the cluster, and the cluster is marked at most
  // once per examine() call, however many files are found.
  if (code != rc::Ok || marked) return;
  if (ClusterMarks* marks = analyser_.clusterMarks()) marks->set(markKey);
  marked = true;
}

void SignatureStep::examine(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t markKey,
                            std::uint64_t firstSector) {
  bool marked = false;
  // previous is handed to detectNext on each call, starting at -1; an answer of -1 ends the
  // cluster.
  std::int32_t previous = -1;
  // Position sets hold 32-bit sectors, so a sector above that range is never skipped because of
  // them.
  const bool representable = firstSector <= UINT32_MAX;
  for (;;) {
    std::uint32_t startOffset = 0;
    const std::int32_t type = detectNext(checks_, previous, bytes, size, startOffset);
    if (type == -1) return;
    previous = type;
    RunList* positions = positionsOf(type);
    if (positions && representable && positions->contains(static_cast<std::uint32_t>(firstSector)))
      continue;

    SectorScanReader reader(analyser_, firstSector, startOffset);
    SectorScanResult first(type);
    // A result counts only when the processor succeeded, gave a nonzero size and every range fit
    // the run list.
    const bool ok1 = library_.search(type, reader, first) && first.size() > 0 && first.complete();
    if (ok1) {
      file(first, markKey, marked);
      if (positions) appendRanges(*positions, first.sectors());
    }

    ntfs::FreeSpaceMap* freeSpace = secondAttemptMap(firstSector);
    if (!freeSpace) continue;
    FreeClusterScanReader freeReader(analyser_, *freeSpace, firstSector, startOffset);
    SectorScanResult second(type);
    if (!library_.search(type, freeReader, second) || second.size() == 0 || !second.complete())
      continue;
    // A second result with the same sectors as the first adds nothing.
    if (ok1 && first.sectors() == second.sectors()) continue;
    file(second, markKey, marked);
    // MP3 and MPEG positions take the second file's sectors only when the first attempt failed;
    // backup positions always take them.
    if (positions && (type == kNtBackup || !ok1)) appendRanges(*positions, second.sectors());
  }
}

}  // namespace bravik
