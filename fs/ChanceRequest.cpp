/*
 * Computes and stores one file's recovery estimate. It copies the file's location and size under
 * the shared tree lock, then calls the chance analyser under the chance lock only, with the tree
 * lock released. It stores the result under the shared lock again.
 */
#include "fs/ChanceRequest.h"

#include "fs/FsAnalyzer.h"
#include "fs/TreeLock.h"

namespace bravik {

std::int32_t requestChance(const ChanceRequest& request, std::uint32_t folderId,
                           std::uint32_t fileId) {
  if (!request.chanceAnalyser || !request.showProbability) return ChanceNone;
  Ref<FolderItem> folder = request.folders->find(folderId);
  if (!folder) return ChanceNone;
  DataLocation location;
  std::uint64_t size = 0;
  {
    SharedTreeLock hold(*request.treeLock);
    const FileItem* file = folder->findFile(fileId);
    if (!file) return ChanceUnknown;
    // Copied out so the analyser runs without the tree lock held.
    location = file->location;
    size = file->size;
  }
  // These locations get ChanceFair without asking the analyser, and that value is not stored in
  // the file.
  if (location.kind() == SectorRuns || location.kind() == NoLocation) return ChanceFair;
  std::int32_t result = ChanceUnknown;
  {
    std::lock_guard<std::mutex> hold(*request.chanceLock);
    result = request.chanceAnalyser->chance(location, size, nullptr);
  }
  // The chance is atomic: storing it waits for no reader, such as a recovery walking the folder.
  SharedTreeLock hold(*request.treeLock);
  folder->setChance(fileId, result);
  return result;
}

}  // namespace bravik
