// The analysis of an NTFS volume: the walk over the $MFT, the recycle-bin folder, and the
// extended search just past where the walk ended.
#include <algorithm>
#include <chrono>
#include <mutex>

#include "fs/SignatureSearch.h"
#include "fs/ntfs/MftWalk.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

using namespace ntfs;

namespace {

constexpr std::uint32_t kRootRecord = 5;

std::uint64_t fileTimeNow() {
  using namespace std::chrono;
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<std::uint64_t>(since1970 / 100) + 116444736000000000ull;
}

// A top-level folder the analysis adds of its own (metafiles, recycle bin), dated `now`.
Ref<FolderItem> madeUpFolder(std::uint32_t id, std::uint64_t now) {
  Ref<FolderItem> folder = makeRef<FolderItem>(id);
  folder->setTimes(now, now);
  return folder;
}

}  // namespace

void NtfsAnalyzer::makeRecycleFolder(AnalysisContext& context) {
  if (context.folders.find(kRecycleFolderId)) return;
  Ref<FolderItem> recycle = madeUpFolder(kRecycleFolderId, fileTimeNow());
  addTopLevel(context.treeContext(), *recycle, resourceText(TextId::RecycleBin), false,
              walkState_.rootItem != 0 ? walkState_.rootItem : kTreeLast);
  context.folders.insert(kRecycleFolderId, recycle);
}

bool NtfsAnalyzer::signaturesAvailable() {
  const SignatureSearch* library = signatureSearch();
  return library && library->isBound();
}

ResultCode NtfsAnalyzer::analyse(AnalysisContext& context) {
  walkState_.recordsProcessed = 0;
  walkState_.position = 0;
  walkState_.rootItem = 0;
  walkState_.rootExpanded = false;
  headStart_ = headEnd_ = tailStart_ = tailEnd_ = -1;
  OperationReport* report = context.report;
  if (context.chanceAnalyser && context.chanceAnalyser->kind() == FsNtfs) {
    std::unique_lock<std::mutex> hold;
    if (context.chanceLock) hold = std::unique_lock<std::mutex>(*context.chanceLock);
    static_cast<NtfsAnalyzer*>(context.chanceAnalyser)->dropFreeSpaceMap();
  }
  if (context.cancelled()) return rc::Ok;
  std::uint64_t total = 0, allocated = 0;
  if (!mftLoaded() || !mftRecord_.sizes(AttrData, nullptr, total, allocated) ||
      (total == 0 && allocated == 0)) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::MftSizeUnknown);
    return kMftSizeUnknown;
  }
  if (total == 0) total = allocated;
  if (report && !signaturesAvailable()) report->addResourceLine(ReportLineKind::Warning, TextId::NoSignatureLibrary);
  // The $MFT lies on the volume: a size beyond it (runs that map the same clusters again and
  // again) would only repeat records.
  total = std::min(total, totalSectors() * bytesPerSector());
  const std::uint64_t now = fileTimeNow();
  Ref<FolderItem> metafiles = madeUpFolder(kMetafilesFolderId, now);
  if (addTopLevel(context.treeContext(), *metafiles, resourceText(TextId::Metafiles), false, kTreeLast) != 0)
    context.folders.insert(kMetafilesFolderId, metafiles);
  const ResultCode result = walk(context).walkMft(total);
  if (context.cancelled()) return rc::Ok;

  makeRecycleFolder(context);
  scanRecycleBins(context, kRootRecord);
  if (result != rc::Ok || context.cancelled()) return result;
  return deepAnalyse(true, context);
}

}  // namespace bravik
