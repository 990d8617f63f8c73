#pragma once
// The walk of a FAT directory tree: reads each directory cluster by cluster along its FAT chain,
// lists its files and subdirectories in the folder model and walks each subdirectory after the
// cluster that named it (depth first). A stack of the directories being walked, at most 1024
// deep, keeps a directory that names itself or an ancestor from being walked again. A chain ends
// at a cluster already read as a directory cluster, and after as many clusters as the largest
// directory FAT allows.
#include <cstdint>
#include <vector>

#include "fs/AnalysisContext.h"
#include "fs/ClusterMarks.h"
#include "fs/fat/FatGeometry.h"
#include "fs/fat/LongNameState.h"

namespace bravik {

class FatTable;
class FsAnalyzer;
struct FatEntryInfo;

class FatDirectoryWalk {
 public:
  static constexpr std::size_t kMaxDepth = 1024;

  // `entryCounter` gives ids to folders and files alike; `rootItem` is expanded the first time
  // an item is made below it.
  FatDirectoryWalk(FsAnalyzer& analyser, const FatGeometry& geometry, FatTable& table,
                   ClusterMarks& marks, AnalysisContext& context, std::uint32_t& entryCounter,
                   TreeItem rootItem);

  // Walks the directory whose chain starts at `firstCluster` into `folder`; with `deleted` every
  // entry found is listed as deleted.
  void walk(std::uint32_t firstCluster, bool deleted, const Ref<FolderItem>& folder);
  // Walks the fixed root directory of FAT12/16 into `root`.
  void walkFixedRoot(const Ref<FolderItem>& root);
  // Expands the root item, once per walk object.
  void expandRootOnce();

 private:
  struct Pending {
    std::uint32_t firstCluster;
    bool deleted;
    Ref<FolderItem> folder;
  };
  struct Frame {
    std::uint32_t first = 0;  // 0 for the fixed root
    std::uint32_t next = 0;   // the next cluster to read; 0 when the directory ended
    bool deleted = false;
    bool fixedRoot = false;
    Ref<FolderItem> folder;
    LongNameState names;
    std::uint32_t clustersRead = 0;
    std::vector<Pending> children;  // subdirectories of the cluster just read
    std::size_t nextChild = 0;
  };

  void run(Frame&& start);
  // Reads and parses the next cluster (or the fixed root) of the top frame; false when the
  // directory has ended.
  bool readNext(std::size_t frameIndex);
  bool take(std::size_t frameIndex, const FatEntryInfo& entry);
  void directoryEntered();

  FsAnalyzer& analyser_;
  const FatGeometry& geometry_;
  FatTable& table_;
  ClusterMarks& marks_;
  AnalysisContext& context_;
  std::uint32_t& counter_;
  TreeItem rootItem_;
  bool rootExpanded_ = false;
  std::uint32_t directoriesWalked_ = 0;
  std::uint32_t maxChainClusters_;
  std::vector<Frame> stack_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace bravik
