// The analyser's part of a saved session: where the $Bitmap record is, the counters, the walk's
// end, the cluster marks, what the extended search already scanned and the files the signature
// search found.
#include "services/OperationReport.h"
#include "fs/ntfs/NtfsAnalyzer.h"

namespace bravik {

using namespace ntfs;

namespace {
constexpr std::int32_t kOldStateVersion = 300;
constexpr std::uint32_t kRootRecord = 5;
}  // namespace

ResultCode NtfsAnalyzer::saveState(ArchiveWriter& out) {
  out.i32(kStateVersion);
  out.i32(static_cast<std::int32_t>(FsNtfs));
  out.u64(freeSpace_ ? freeSpace_->recordOffset() : UINT64_MAX);
  out.u32(walkState_.recordCounter);
  out.u32(walkState_.nextFileId);
  out.u32(walkState_.recordsProcessed);
  out.u64(walkState_.position);
  marks_.save(out);
  for (std::int64_t v : {headStart_, headEnd_, tailStart_, tailEnd_}) out.u64(static_cast<std::uint64_t>(v));
  return foundByType_.save(out);
}

ResultCode NtfsAnalyzer::loadState(ArchiveReader& in, AnalysisContext& context) {
  walkState_.nextFileId = MftWalkState::kFirstFileId;
  std::int32_t version = 0, kind = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kOldStateVersion && version != kStateVersion) return rc::UnsupportedVersion;
  if (!in.i32(kind)) return rc::ArchiveFormat;
  if (kind != static_cast<std::int32_t>(FsNtfs)) return kWrongStateKind;
  std::uint64_t bitmapOffset = 0;
  if (!in.u64(bitmapOffset)) return rc::ArchiveFormat;
  freeSpace_.reset();
  if (bitmapOffset != UINT64_MAX && buildFreeSpaceMap(bitmapOffset, context.report) &&
      context.mainWindow && context.chanceAnalyser && context.chanceAnalyser->kind() == FsNtfs) {
    std::unique_lock<std::mutex> hold;
    if (context.chanceLock) hold = std::unique_lock<std::mutex>(*context.chanceLock);
    static_cast<NtfsAnalyzer*>(context.chanceAnalyser)->buildFreeSpaceMap(bitmapOffset, context.report);
  }
  walkState_.rootItem = 0;
  if (Ref<FolderItem> root = context.folders.find(kRootRecord)) walkState_.rootItem = root->singleItem();
  in.u32(walkState_.recordCounter);
  if (version == kStateVersion) in.u32(walkState_.nextFileId);
  in.u32(walkState_.recordsProcessed);
  in.u64(walkState_.position);
  if (!in.ok()) return rc::ArchiveFormat;
  const ResultCode marks = marks_.load(in);
  if (failed(marks)) return marks;
  std::uint64_t ranges[4] = {};
  for (std::uint64_t& v : ranges) in.u64(v);
  if (!in.ok()) return rc::ArchiveFormat;
  headStart_ = static_cast<std::int64_t>(ranges[0]);
  headEnd_ = static_cast<std::int64_t>(ranges[1]);
  tailStart_ = static_cast<std::int64_t>(ranges[2]);
  tailEnd_ = static_cast<std::int64_t>(ranges[3]);
  // A state of version 300 may end here: the analyser state is the last record of a session,
  // and the oldest writers kept no found-by-type record. The collection then stays empty.
  foundByType_ = FoundByTypeCollection();
  if (version == kOldStateVersion && in.remaining() == 0) return rc::Ok;
  return foundByType_.load(in, context.folders);
}

}  // namespace bravik
