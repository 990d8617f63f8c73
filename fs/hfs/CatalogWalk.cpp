/*
 * Builds the folder tree of an HFS-family volume from its catalog B-tree. analyse opens the
 * catalog, creates the root pseudo-folder and hands off to CatalogWalk::walk. walk runs one pass
 * over used nodes, sorts the live file ids, resolves hard links, and then runs a pass over free
 * nodes. Each leaf record goes through placeRecord, which finds or makes the parent folder before
 * listing a folder or a file. Folders are kept in context.folders by catalog id, so a folder that
 * turns up again is relisted instead of duplicated.
 */
#include "fs/hfs/CatalogWalk.h"

#include <algorithm>
#include <strings.h>

#include "base/TextFormat.h"
#include "fs/FileTimeNow.h"
#include "fs/FolderTree.h"
#include "fs/TreeLock.h"
#include "fs/hfs/BTreeNode.h"
#include "fs/hfs/HfsAnalyzer.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

using namespace hfs;

namespace {

// Status and progress every this many nodes.
constexpr std::uint64_t kProgressNodes = 101;
// How far up the tree the loop guard looks.
constexpr int kMaxTreeDepth = 100000;

// True when `folder` is already shown as `name` under one of `parent`'s items.
bool shownAs(const TreeWindow& tree, const FolderItem& folder, const std::string& name,
             const FolderItem& parent) {
  // A folder may be bound to several tree items, one per place it has been listed. Names are
  // compared without regard to case.
  const std::vector<TreeItem> parents = parent.boundItems();
  for (TreeItem item : folder.boundItems()) {
    const TreeItem up = tree.parent(item);
    if (std::find(parents.begin(), parents.end(), up) != parents.end() &&
        strcasecmp(tree.itemText(item).c_str(), name.c_str()) == 0)
      return true;
  }
  return false;
}

// True when some item of `parent` lies at or below an item of `folder` (moving the folder under
// it would copy a subtree into itself).
bool wouldLoop(const TreeWindow& tree, const FolderItem& folder, const FolderItem& parent) {
  // Climbs from each of the parent's items toward the top, where item 0 ends the climb, for at
  // most kMaxTreeDepth steps.
  const std::vector<TreeItem> own = folder.boundItems();
  for (TreeItem item : parent.boundItems()) {
    int depth = 0;
    for (TreeItem up = item; up != 0 && depth < kMaxTreeDepth; up = tree.parent(up), ++depth)
      if (std::find(own.begin(), own.end(), up) != own.end()) return true;
  }
  return false;
}

}  // namespace

ResultCode HfsAnalyzer::analyse(AnalysisContext& context) {
  if (header_.variant == NotHfs || !catalogFork_) return kHfsNoReader;
  BTreeFile catalog(*catalogFork_);
  if (const ResultCode code = catalog.open(); failed(code)) {
    if (context.report) context.report->addResourceLine(ReportLineKind::Error, TextId::HfsCatalogUnreadable, {code});
    return code;
  }
  if (context.cancelled()) return rc::Ok;
  const std::uint64_t now = fileTimeNow();
  // The root pseudo-folder gets the current time as both its creation and modification times.
  Ref<FolderItem> root = makeRef<FolderItem>(kRootParentId);
  root->setTimes(now, now);
  rootItem_ = addTopLevel(context.treeContext(), *root, ".", false, kTreeLast);
  // Records whose parent id is kRootParentId then find this folder through context.folders.
  context.folders.insert(kRootParentId, root);
  if (rootItem_ == 0) return kTreeItemFailed;
  context.tree.select(rootItem_);
  // File ids start again at kFirstFileId for each analysis; the walk advances this member through
  // its reference.
  nextFileId_ = kFirstFileId;
  CatalogWalk walk(*this, context, nextFileId_, marks_, rootItem_);
  const ResultCode result = walk.walk(catalog);
  if (context.report) context.report->addResourceLine(ReportLineKind::Plain, TextId::AnalysisFinished);
  return result;
}

CatalogWalk::CatalogWalk(HfsAnalyzer& analyser, AnalysisContext& context,
                         std::uint32_t& nextFileId, ClusterMarks& marks, TreeItem rootItem)
    : analyser_(analyser), context_(context), nextFileId_(nextFileId), marks_(marks),
      rootItem_(rootItem) {}

ResultCode CatalogWalk::walk(BTreeFile& catalog) {
  // The progress range is shrunk by powers of 16 until it fits 0x0FFFFFFF. A 1 GiB catalog
  // (0x40000000 bytes) gets shift 4 and a range of 0x04000000.
  const std::uint64_t bytes = catalog.nodeCount() * catalog.nodeSize();
  progressShift_ = 0;
  while ((bytes >> progressShift_) > 0x0FFFFFFF) progressShift_ += 4;
  context_.progress->setRange(static_cast<std::uint32_t>(bytes >> progressShift_));
  std::uint64_t nodesSeen = 0;
  // nodesSeen is shared by both passes, so status updates keep their cadence across the switch.
  ResultCode result = pass(catalog, true, nodesSeen);
  std::sort(liveFileIds_.begin(), liveFileIds_.end());
  resolveLinks();
  // The free-node pass runs only after a successful used pass, when the node map is known and no
  // cancel is pending. liveFileIds_ is already sorted here, which its binary_search depends on.
  if (succeeded(result) && catalog.mapKnown() && !context_.cancelled())
    result = pass(catalog, false, nodesSeen);
  context_.progress->setPosition(0);
  // If no record ever gave the root a child, the first top-level item is expanded instead.
  if (!rootExpanded_) {
    const TreeItem first = context_.tree.firstChild(kTreeRoot);
    if (first != 0) context_.tree.expand(first, true);
  }
  return result;
}

ResultCode CatalogWalk::pass(BTreeFile& catalog, bool used, std::uint64_t& nodesSeen) {
  std::vector<std::uint8_t> buffer;
  BTreeNode node;
  NodeRecord record;
  CatalogRecord parsed;
  const bool plus = analyser_.isPlus();
  // Starts at node 1, passing over node 0; loadRecord refuses index 0 as well.
  for (std::uint64_t index = 1; index < catalog.nodeCount(); ++index) {
    if (context_.cancelled()) return rc::Ok;
    if (catalog.inUse(index) != used) continue;
    if (nodesSeen++ % kProgressNodes == 0) {
      context_.progress->setPosition(
          static_cast<std::uint32_t>((index * catalog.nodeSize()) >> progressShift_));
      context_.status->setStatusText(formatText(resourceText(TextId::AnalysingCount), {entries_}));
    }
    // A read failure ends the whole walk with its code, but a node that does not parse, or is not
    // a leaf, is simply skipped.
    if (const ResultCode code = catalog.readNode(index, buffer); failed(code)) return code;
    if (!node.parse(buffer.data(), buffer.size()) || node.kind() != LeafNode) continue;
    for (std::uint32_t i = 0; node.record(i, record); ++i) {
      // The first record that fails to parse ends this node; its later records are not tried.
      if (!parseCatalogRecord(record.bytes, record.length, plus, parsed)) break;
      if ((parsed.type != FolderRecord && parsed.type != FileRecord) || parsed.name.empty())
        continue;
      // The location is the record's byte offset in the catalog file: node 5 of size 4096 with a
      // record at 14 gives 20494, which loadRecord splits back.
      placeRecord(parsed, index * catalog.nodeSize() + record.offset, !used);
    }
  }
  return rc::Ok;
}

void CatalogWalk::placeRecord(const CatalogRecord& record, std::uint64_t offset, bool deleted) {
  // In the used pass, live file ids are collected. In the free pass, a file whose id is live is a
  // stale copy and is dropped. Folders are not filtered this way; a stale copy of a live folder
  // reaches relistFolder.
  if (record.type == FileRecord) {
    if (!deleted)
      liveFileIds_.push_back(record.id);
    else if (std::binary_search(liveFileIds_.begin(), liveFileIds_.end(), record.id))
      return;
  }
  ++entries_;
  // A folder naming itself as its parent goes to the top level, so that parentFolder does not make
  // it its own parent.
  const bool self = record.type == FolderRecord && record.parentId == record.id;
  const Ref<FolderItem> parent = self ? nullptr : parentFolder(record.parentId);
  if (record.type == FolderRecord)
    listFolder(record, offset, deleted, parent);
  else
    listFile(record, offset, deleted, parent);
  expandRootOnce();
}

// A missing parent becomes a deleted top-level "$$folder_N" with no location. When its own record
// arrives, listFolder finds it and relistFolder moves it into place.
Ref<FolderItem> CatalogWalk::parentFolder(std::uint32_t parentId) {
  Ref<FolderItem> parent = context_.folders.find(parentId);
  if (!parent) {
    parent = makeRef<FolderItem>(parentId);
    parent->setDeleted(true);
    addTopLevel(context_.treeContext(), *parent, formatText("$$folder_%u", {parentId}), true, kTreeLast);
    context_.folders.insert(parentId, parent);
  }
  return parent;
}

void CatalogWalk::listFolder(const CatalogRecord& record, std::uint64_t offset, bool deleted,
                             const Ref<FolderItem>& parent) {
  // Any folder already known by this id, placeholder or not, is relisted instead of created again.
  if (Ref<FolderItem> folder = context_.folders.find(record.id)) {
    relistFolder(*folder, record, offset, deleted, parent);
    return;
  }
  const TreeContext tree = context_.treeContext();
  Ref<FolderItem> folder = makeRef<FolderItem>(record.id);
  folder->location = DataLocation(AnalyserLocation3, static_cast<std::int64_t>(offset));
  folder->setTimes(record.creation, record.modification);
  folder->setDeleted(deleted);
  context_.folders.insert(record.id, folder);
  if (parent) {
    addChild(tree, *folder, record.name, deleted, parent.get());
    if (deleted) markAncestors(tree, *parent);
  } else {
    addTopLevel(tree, *folder, record.name, deleted, kTreeLast);
  }
}

void CatalogWalk::relistFolder(FolderItem& folder, const CatalogRecord& record,
                               std::uint64_t offset, bool deleted, const Ref<FolderItem>& parent) {
  const TreeContext tree = context_.treeContext();
  // A folder without a location yet, such as a parentFolder placeholder, takes this record's
  // location, times and state. It then moves under its parent, or is only renamed where it stands
  // if moving would put it inside itself.
  if (folder.location.kind() == NoLocation) {
    folder.location = DataLocation(AnalyserLocation3, static_cast<std::int64_t>(offset));
    folder.setTimes(record.creation, record.modification);
    folder.setDeleted(deleted);
    if (parent && !wouldLoop(context_.tree, folder, *parent))
      moveUnder(tree, folder, record.name, deleted, *parent);
    else
      renameInPlace(tree, folder, record.name, deleted);
  } else if (parent && !shownAs(context_.tree, folder, record.name, *parent) &&
             !wouldLoop(context_.tree, folder, *parent)) {
    // A folder already placed that is met under another parent or name gets an extra tree item
    // there.
    addChild(tree, folder, record.name, deleted, parent.get());
    if (deleted) markAncestors(tree, *parent);
  }
}

void CatalogWalk::listFile(const CatalogRecord& record, std::uint64_t offset, bool deleted,
                           const Ref<FolderItem>& parent) {
  if (!parent) return;
  // Every listed file gets a fresh id, so two records with the same catalog id become two items.
  const std::uint32_t fileId = nextFileId_++;
  placeFile(context_.treeContext(), context_.treeLock, *parent, fileId,
            DataLocation(AnalyserLocation3, static_cast<std::int64_t>(offset)), record.name,
            record.dataSize, record.creation, record.modification, deleted);
  // Only the first extent's start block of a live file with data is marked; these are the blocks
  // the deep search passes over.
  if (!deleted && record.dataSize != 0 && record.dataExtents.extents[0].count != 0)
    marks_.set(record.dataExtents.extents[0].start);
  // Hard links and indirect node files are tracked only for live HFS+ records.
  if (deleted || !analyser_.isPlus()) return;
  if (record.linkNode != 0) links_.push_back({parent->id, fileId, record.linkNode});
  if (const std::uint32_t node = indirectNodeNumber(record.name); node != 0)
    indirectNodes_[node] = {offset, record.dataSize};
}

// Runs after the used pass, so every live indirect node file is in indirectNodes_. The file item
// is changed under the exclusive tree lock, and the folder-changed message is sent after the lock
// is released, only when that folder is the one currently shown. links_ is cleared afterwards, so
// calling this again changes nothing.
void CatalogWalk::resolveLinks() {
  const TreeContext tree = context_.treeContext();
  for (const Link& link : links_) {
    const auto target = indirectNodes_.find(link.node);
    Ref<FolderItem> folder = context_.folders.find(link.folderId);
    if (target == indirectNodes_.end() || !folder) continue;
    bool changed = false;
    {
      ExclusiveTreeLock hold(context_.treeLock);
      if (FileItem* file = folder->findFile(link.fileId)) {
        file->location = DataLocation(AnalyserLocation3, static_cast<std::int64_t>(target->second.first));
        file->size = target->second.second;
        changed = true;
      }
    }
    const TreeItem current = tree.current();
    if (changed && current != 0 && folder->isBoundTo(current)) tree.send(MsgFolderChanged{current, 0});
  }
  links_.clear();
}

// Expands the root the first time it has a child, and never again.
void CatalogWalk::expandRootOnce() {
  if (rootExpanded_ || context_.tree.firstChild(rootItem_) == 0) return;
  context_.tree.expand(rootItem_, true);
  rootExpanded_ = true;
}

}  // namespace bravik
