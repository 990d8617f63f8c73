/*
 * Walks a FAT directory tree depth-first without recursion. run keeps a stack of Frames; each
 * holds one directory's cluster cursor and the subdirectories found in the cluster it read last.
 * Each loop either pushes the top frame's next pending child or calls readNext, which reads and
 * parses the next cluster and calls take for each entry. take adds folders and files to the tree
 * and the folder table, numbers them from the shared entry counter, marks the first sectors of
 * live data, and queues subdirectories. A frame is popped when it has no next cluster and no
 * pending child.
 */
#include "fs/fat/FatDirectoryWalk.h"

#include <algorithm>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "fs/FsAnalyzer.h"
#include "fs/fat/FatDirectoryParser.h"
#include "fs/fat/FatTable.h"

namespace bravik {

namespace {

// A FAT directory holds at most 65536 entries of 32 bytes.
constexpr std::uint64_t kMaxDirectoryBytes = 65536ull * 32;
// The status line is renewed after this many directories.
constexpr std::uint32_t kStatusEvery = 21;

}  // namespace

FatDirectoryWalk::FatDirectoryWalk(FsAnalyzer& analyser, const FatGeometry& geometry,
                                   FatTable& table, ClusterMarks& marks, AnalysisContext& context,
                                   std::uint32_t& entryCounter, TreeItem rootItem)
    : analyser_(analyser),
      geometry_(geometry),
      table_(table),
      marks_(marks),
      context_(context),
      counter_(entryCounter),
      rootItem_(rootItem) {
  const std::uint64_t clusterBytes =
      static_cast<std::uint64_t>(geometry.bytesPerSector) * geometry.sectorsPerCluster;
  // For example, 512-byte sectors with 4 per cluster gives 2048-byte clusters, so 2,097,152 / 2048
  // + 1 = 1025 clusters at most per chain.
  maxChainClusters_ = static_cast<std::uint32_t>(kMaxDirectoryBytes / clusterBytes + 1);
}

void FatDirectoryWalk::expandRootOnce() {
  // The root is expanded at most once, and only when it has a tree item.
  if (rootExpanded_ || rootItem_ == 0) return;
  rootExpanded_ = true;
  context_.tree.expand(rootItem_, true);
}

void FatDirectoryWalk::directoryEntered() {
  if (++directoriesWalked_ % kStatusEvery == 0 && context_.status)
    context_.status->setStatusText(formatText(resourceText(TextId::AnalysingCount), {counter_}));
}

void FatDirectoryWalk::walk(std::uint32_t firstCluster, bool deleted, const Ref<FolderItem>& folder) {
  Frame start;
  start.first = firstCluster;
  start.next = firstCluster;
  start.deleted = deleted;
  start.folder = folder;
  run(std::move(start));
}

void FatDirectoryWalk::walkFixedRoot(const Ref<FolderItem>& root) {
  Frame start;
  start.fixedRoot = true;
  start.folder = root;
  run(std::move(start));
}

void FatDirectoryWalk::run(Frame&& start) {
  // The lost-folder scan calls walk once per lost folder, so each run starts from an empty stack
  // and fresh long-name state.
  stack_.clear();
  stack_.push_back(std::move(start));
  stack_.back().names.clear();
  directoryEntered();
  while (!stack_.empty() && !context_.cancelled()) {
    Frame& top = stack_.back();
    if (top.nextChild < top.children.size()) {
      Pending child = std::move(top.children[top.nextChild++]);
      // A child whose first cluster is already on the stack would loop, and depth is capped at
      // kMaxDepth; such children are skipped. The fixed root has no cluster to compare.
      const bool onStack = std::any_of(stack_.begin(), stack_.end(), [&](const Frame& f) {
        return !f.fixedRoot && f.first == child.firstCluster;
      });
      if (onStack || stack_.size() >= kMaxDepth) continue;
      Frame frame;
      frame.first = child.firstCluster;
      frame.next = child.firstCluster;
      frame.deleted = child.deleted;
      frame.folder = std::move(child.folder);
      stack_.push_back(std::move(frame));
      directoryEntered();
      continue;
    }
    // Children of each cluster are all walked before the directory's next cluster is read, so the
    // list is cleared first.
    top.children.clear();
    top.nextChild = 0;
    if (!readNext(stack_.size() - 1)) stack_.pop_back();
  }
  stack_.clear();
}

bool FatDirectoryWalk::readNext(std::size_t index) {
  Frame& frame = stack_[index];
  std::uint64_t sector = 0;
  std::uint32_t sectors = 0;
  std::uint32_t cluster = 0;
  if (frame.fixedRoot) {
    // The fixed root is read once, as a whole.
    if (frame.clustersRead > 0 || geometry_.rootDirSectors == 0) return false;
    sector = geometry_.rootDirSector();
    sectors = geometry_.rootDirSectors;
  } else {
    cluster = frame.next;
    if (cluster < 2 || cluster > geometry_.highestCluster() || geometry_.isEnd(cluster) ||
        geometry_.isBad(cluster) || frame.clustersRead >= maxChainClusters_)
      return false;
    sector = geometry_.sectorOf(cluster);
    // A chain that leads back into a directory cluster already read loops (or is cross-linked):
    // its entries were listed once.
    if (frame.clustersRead > 0 && marks_.test(static_cast<std::uint32_t>(sector))) return false;
    sectors = geometry_.sectorsPerCluster;
  }
  ++frame.clustersRead;
  // next is reset first, so a failed read or an ended directory leaves no cluster to follow.
  frame.next = 0;
  // The sector is marked before the read, so the lost-folder and deep scans skip it even when the
  // read fails.
  marks_.set(static_cast<std::uint32_t>(sector));
  buffer_.resize(static_cast<std::size_t>(sectors) * geometry_.bytesPerSector);
  ResultCode error = 0;
  if (analyser_.ReadSectors(sector, buffer_.data(), buffer_.size(), error, sectors, true, true) != sectors)
    return false;
  const FatParseEnd end = parseDirectoryEntries(
      buffer_.data(), buffer_.size(), frame.names, geometry_.highestCluster(), geometry_.mask(),
      [&](const FatEntryInfo& entry) { return take(index, entry); });
  Frame& after = stack_[index];
  // When the directory ended, or for the fixed root, the frame stays on the stack only while it
  // has children to walk.
  if (end == FatParseEnd::DirectoryEnded || after.fixedRoot || context_.cancelled())
    return !after.children.empty();
  std::uint32_t value = 0;
  // The chain continues only to a FAT value above 1 that is neither an end mark nor bad.
  if (table_.get(cluster, value) && value > 1 && !geometry_.isEnd(value) && !geometry_.isBad(value))
    after.next = value;
  return after.next != 0 || !after.children.empty();
}

bool FatDirectoryWalk::take(std::size_t index, const FatEntryInfo& entry) {
  if (context_.cancelled()) return false;
  Frame& frame = stack_[index];
  const TreeContext tree = context_.treeContext();
  // Everything under a deleted directory counts as deleted.
  const bool deleted = frame.deleted || entry.deleted;
  const std::uint32_t parentFirst = index > 0 ? stack_[index - 1].first : 0;
  if (entry.directory) {
    // Entries with no cluster are skipped, as are entries pointing at this directory or its
    // parent, and "." and "..".
    if (entry.firstCluster == 0 || entry.firstCluster == frame.first ||
        (index > 0 && entry.firstCluster == parentFirst) || entry.name == "." || entry.name == "..")
      return true;
    const std::uint32_t id = counter_++;
    Ref<FolderItem> folder = makeRef<FolderItem>(id);
    folder->location = DataLocation(AnalyserLocation0, entry.firstCluster);
    folder->setTimes(entry.creation, entry.modification);
    folder->setDeleted(deleted);
    context_.folders.insert(id, folder);
    if (addChild(tree, *folder, entry.name, deleted, frame.folder.get()) != 0) expandRootOnce();
    if (deleted) markAncestors(tree, *frame.folder);
    // Only live directories are marked; a deleted folder's cluster stays unmarked, so the
    // lost-folder and deep scans can still look at it.
    if (!deleted) marks_.set(static_cast<std::uint32_t>(geometry_.sectorOf(entry.firstCluster)));
    frame.children.push_back({entry.firstCluster, deleted, std::move(folder)});
    return true;
  }
  const std::uint32_t id = counter_++;
  placeFile(tree, context_.treeLock, *frame.folder, id,
            DataLocation(AnalyserLocation0, entry.firstCluster), entry.name, entry.size,
            entry.creation, entry.modification, deleted);
  // Live files with a first cluster get their first sector marked; empty files with cluster 0 mark
  // nothing.
  if (!deleted && entry.firstCluster != 0)
    marks_.set(static_cast<std::uint32_t>(geometry_.sectorOf(entry.firstCluster)));
  return true;
}

}  // namespace bravik
