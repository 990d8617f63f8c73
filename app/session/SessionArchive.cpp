/*
 * Writes and reads a session in its fixed order: version, descriptor, folder map, tree records,
 * analyser state. readSessionVolume stops after the descriptor, so the caller can find the volume
 * and make its analyser before restoreSession reads the rest from the same reader.
 */
#include "app/session/SessionArchive.h"

#include "app/session/SessionTree.h"
#include "fs/TreeLock.h"
#include "io/ImageInfo.h"
#include "partitions/DescriptorArchive.h"
#include "platform/Folders.h"

namespace bravik {

namespace {

// The descriptor as a session stores it: an image file by its absolute path, so that the session
// opens from any working folder.
Ref<SourceInfo> storedDescriptor(SourceInfo& volume) {
  // Only an image gets a new descriptor with an absolute path; the live descriptor is left
  // unchanged, and other kinds are stored as they are.
  if (volume.Kind() != SourceKind::Image) return Ref<SourceInfo>::share(&volume);
  auto& image = static_cast<ImageInfo&>(volume);
  return makeRef<ImageInfo>(platform::absolutePath(image.path()), image.DisplayName());
}

}  // namespace

ResultCode writeSession(ArchiveWriter& out, SourceInfo* volume, FsAnalyzer& analyser,
                        AnalysisContext& context) {
  if (!volume) return rc::NoDescriptor;
  out.i32(kSessionVersion);
  const Ref<SourceInfo> stored = storedDescriptor(*volume);
  if (const ResultCode code = saveDescriptor(out, stored.get()); failed(code)) return code;
  {
    // The shared tree lock is held only while the folder map is written.
    SharedTreeLock hold(context.treeLock);
    context.folders.save(out);
  }
  if (const ResultCode code = saveTreeRecords(out, context.tree); failed(code)) return code;
  return analyser.saveState(out);
}

ResultCode readSessionVolume(ArchiveReader& in, Ref<SourceInfo>& saved) {
  saved = nullptr;
  std::int32_t version = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kSessionVersion) return rc::UnsupportedVersion;
  Ref<SourceInfo> descriptor;
  if (const ResultCode code = loadDescriptor(in, descriptor); failed(code)) return code;
  if (!descriptor) return kSessionNoVolume;
  saved = std::move(descriptor);
  return rc::Ok;
}

ResultCode restoreSession(ArchiveReader& in, FsAnalyzer& analyser, AnalysisContext& context) {
  // The tree is emptied first, then the map is cleared and loaded under the exclusive lock; a
  // failed map load returns before any tree record is read.
  context.tree.deleteAll();
  ResultCode code = rc::Ok;
  {
    ExclusiveTreeLock hold(context.treeLock);
    context.folders.clear();
    code = context.folders.load(in);
  }
  if (failed(code)) return code;
  if (code = loadTreeRecords(in, context.tree, context.folders); failed(code)) return code;
  return analyser.loadState(in, context);
}

}  // namespace bravik
