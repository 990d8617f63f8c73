// The analysis of a FAT volume: the directory tree from the root, the lost-folder scan over
// every data cluster (which also looks for lost recycle-bin index records), and the recycle-bin
// folder.
#include <vector>

#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "fs/fat/DosTime.h"
#include "fs/fat/FatAnalyzer.h"
#include "fs/fat/FatDirEntry.h"
#include "fs/fat/FatDirectoryWalk.h"
#include "fs/SignatureSearch.h"

namespace bravik {

namespace {

constexpr std::uint32_t kProgressEvery = 11;
// The lost-folder scan reads this many bytes of clusters at a time.
constexpr std::size_t kScanChunkBytes = 256 * 1024;

Ref<FolderItem> newFolder(std::uint32_t id, DataLocation location) {
  Ref<FolderItem> folder = makeRef<FolderItem>(id);
  const std::uint64_t now = fileTimeNow();
  folder->setTimes(now, now);
  folder->location = std::move(location);
  return folder;
}

}  // namespace

ResultCode FatAnalyzer::analyse(AnalysisContext& context) {
  entryCounter_ = 1;
  if (context.cancelled()) return rc::Ok;
  const TreeContext tree = context.treeContext();
  Ref<FolderItem> root = newFolder(kRootFolderId, DataLocation(AnalyserLocation0, geometry_.rootCluster));
  entryCounter_ = kRootFolderId + 1;
  context.folders.insert(kRootFolderId, root);
  rootItem_ = addTopLevel(tree, *root, ".", false, kTreeLast);
  if (rootItem_ == 0) return kTreeItemFailed;
  context.tree.select(rootItem_);

  FatDirectoryWalk walk(*this, geometry_, *table_, marks_, context, entryCounter_, rootItem_);
  if (geometry_.fatBits == 32)
    walk.walk(geometry_.rootCluster, false, root);
  else
    walk.walkFixedRoot(root);

  ResultCode result = scanLostFolders(context, walk);
  if (context.cancelled()) return result;

  Ref<FolderItem> recycle = newFolder(kRecycleFolderId, DataLocation());
  if (addTopLevel(tree, *recycle, resourceText(TextId::RecycleBin), false, rootItem_) == 0)
    return kTreeItemFailed;
  context.folders.insert(kRecycleFolderId, recycle);
  ResultCode bins = scanRecycleBins(context, kRootFolderId);
  if (succeeded(bins) && !context.cancelled()) bins = scanRecycleRecords(context, kRootFolderId);
  return failed(result) ? result : bins;
}

ResultCode FatAnalyzer::scanLostFolders(AnalysisContext& context, FatDirectoryWalk& walk) {
  CheckList checks;
  SignatureSearch* library = signatureSearch();
  if (!library || !library->isBound() || !library->buildSearchChecks({}, checks)) {
    checks.clear();
    if (context.report) context.report->addResource(ReportLineKind::Warning, TextId::NoSignatureLibrary);
  }
  const std::uint32_t clusterBytes = bytesPerCluster();
  const std::uint32_t perChunk = std::max<std::uint32_t>(1, kScanChunkBytes / clusterBytes);
  std::vector<std::uint8_t> chunk(static_cast<std::size_t>(perChunk) * clusterBytes);
  context.progress->setRange(geometry_.clusterCount);
  const std::uint32_t highest = geometry_.highestCluster();
  const TreeContext tree = context.treeContext();
  // Lost INFO2 records are looked for in the same clusters (when the setting allows it and
  // clusters can hold a whole record).
  const bool recycleSearch = recycleRecords().prepare(options().searchRecycleRecords ? clusterBytes : 0);
  ResultCode result = rc::Ok;
  std::uint32_t cluster = 2;
  std::uint32_t chunkFirst = 0, chunkCount = 0;  // the clusters held in `chunk`
  for (; cluster <= highest; ++cluster) {
    if (context.cancelled()) break;
    if (cluster % kProgressEvery == 0) {
      context.progress->setPosition(cluster);
      context.status->setStatusText(formatText(resourceText(TextId::AnalysingCount), {entryCounter_}));
    }
    const std::uint64_t sector = geometry_.sectorOf(cluster);
    if (marks_.test(static_cast<std::uint32_t>(sector))) continue;
    if (cluster < chunkFirst || cluster >= chunkFirst + chunkCount) {
      // Read ahead as far as the chunk and the volume go; sectors past the end cut it short.
      const std::uint32_t want = std::min(perChunk, highest - cluster + 1);
      ResultCode error = 0;
      const std::uint32_t sectors = ReadSectors(sector, chunk.data(), chunk.size(), error,
                                                want * geometry_.sectorsPerCluster, true, true);
      chunkFirst = cluster;
      chunkCount = sectors / geometry_.sectorsPerCluster;
      if (chunkCount == 0) break;  // a read error ends the scan
    }
    const std::uint8_t* data = chunk.data() + static_cast<std::size_t>(cluster - chunkFirst) * clusterBytes;
    std::uint32_t startOffset = 0;
    if (!checks.empty() && detectNext(checks, -1, data, clusterBytes, startOffset) != -1)
      typedClusters_.append(cluster);
    if (recycleSearch) recycleRecords().testCluster(data, sector);
    if (!fatentry::looksLikeDirectory(data, clusterBytes, highest, geometry_.mask())) continue;
    const std::uint32_t id = entryCounter_++;
    Ref<FolderItem> lost = newFolder(id, DataLocation());
    if (addTopLevel(tree, *lost, formatText("$$folder_%u", {cluster}), false, kTreeLast) == 0) {
      result = kTreeItemFailed;
      break;
    }
    context.folders.insert(id, lost);
    walk.expandRootOnce();
    walk.walk(cluster, true, lost);
  }
  lastScanned_ = cluster;
  context.progress->setPosition(0);
  return result;
}

}  // namespace bravik
