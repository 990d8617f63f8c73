#pragma once
// The recovery estimate of one found file, asked for lazily by the file list: computed by the
// chance analyser (a second analyser of the volume, guarded by its own lock) and stored in the
// file so that the session keeps it. The request holds the shared TreeLock only, and only while
// it reads the file and stores the result: it never waits for the readers of the tree, only for
// an analysis that is adding a file.
#include <cstdint>
#include <mutex>

#include "fs/FolderMap.h"

namespace bravik {

class FsAnalyzer;
class TreeLock;

struct ChanceRequest {
  FolderMap* folders = nullptr;
  TreeLock* treeLock = nullptr;
  FsAnalyzer* chanceAnalyser = nullptr;  // null: no estimates
  std::mutex* chanceLock = nullptr;
  bool showProbability = true;  // the bShowRecoveryProbability setting
};

// ChanceNone without an analyser, with the setting off or when the folder is not in the map;
// ChanceUnknown when the file is not in its folder; ChanceFair for run-list and placeholder
// locations; else the analyser's estimate, which is also stored in the file.
std::int32_t requestChance(const ChanceRequest& request, std::uint32_t folderId,
                           std::uint32_t fileId);

}  // namespace bravik
