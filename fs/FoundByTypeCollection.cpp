/*
 * Files the signature search's finds by type in the tree. addFoundFile first makes sure the
 * pseudo-folder exists, then gets the type's group folder from findOrCreateGroup, and only then
 * numbers the file and adds it. findOrCreateGroup climbs the library's folder chain recursively,
 * so each parent group exists before its child. groups_ keys each group's tree item, folder and
 * counter by library folder id, while fileCounter_ numbers files across all groups. save writes
 * only these counters, so load expects the folder map, with its folders, to be restored already.
 */
#include "fs/FoundByTypeCollection.h"

#include <memory>
#include <string>
#include <utility>

#include "base/TextFormat.h"
#include "fs/FileTimeNow.h"
#include "fs/FolderTree.h"
#include "fs/SignatureSearch.h"
#include "fs/TreeLock.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

constexpr std::int32_t kVersion = 300;

// A new folder gets `now` as both of its times.
Ref<FolderItem> newFolder(std::uint32_t id, std::uint64_t now) {
  Ref<FolderItem> folder = makeRef<FolderItem>(id);
  folder->setTimes(now, now);
  return folder;
}

// "ImageJPEG.jpg" and counter 3 give "ImageJPEG_0003.jpg"; a name without a dot keeps no
// extension.
std::string numberedName(const std::string& typeName, std::uint32_t counter) {
  // rfind takes only the last dot, so "a.tar.gz" keeps "a.tar" as the base and ".gz" as the
  // extension.
  const std::size_t dot = typeName.rfind('.');
  const std::string base = dot == std::string::npos ? typeName : typeName.substr(0, dot);
  const std::string rest = dot == std::string::npos ? std::string() : typeName.substr(dot);
  // %04u pads to at least four digits; counter 12345 still gives all five.
  return formatText("%s_%04u%s", {base, counter, rest});
}

}  // namespace

bool FoundByTypeCollection::ensurePseudoFolder(AnalysisContext& context, TreeItem anchor,
                                               std::uint64_t now) {
  // Once the pseudo-folder exists, `anchor` no longer matters.
  if (pseudoFolder_) return true;
  Ref<FolderItem> folder = newFolder(kFoundByTypeFolderId, now);
  const TreeItem item = addTopLevel(context.treeContext(), *folder,
                                    resourceText(TextId::FoundByType), false,
                                    anchor != 0 ? anchor : kTreeLast);
  // On failure nothing is recorded and pseudoFolder_ stays null, so the next file tries again.
  if (item == 0) return false;
  context.folders.insert(kFoundByTypeFolderId, folder);
  pseudoFolder_ = std::move(folder);
  pseudoItem_ = item;
  return true;
}

FoundByTypeCollection::Group* FoundByTypeCollection::findOrCreateGroup(
    const SignatureSearch& library, std::int32_t memberId, AnalysisContext& context,
    std::uint64_t now, int depth) {
  // Caps the recursion, so a cyclic folder chain in the library cannot recurse forever.
  if (depth > kMaxGroupDepth) return nullptr;
  const std::int64_t folderId = library.folderOf(memberId);
  if (folderId == -1) return nullptr;
  const auto groupId = static_cast<std::uint32_t>(folderId);
  if (const auto it = groups_.find(groupId); it != groups_.end()) return &it->second;

  // A null parent (a top-level library folder, or the depth cap) puts the group directly under the
  // pseudo-folder.
  Group* parent = findOrCreateGroup(library, static_cast<std::int32_t>(groupId), context, now,
                                    depth + 1);
  const char* name = library.folderName(groupId);
  if (!name) return nullptr;
  const std::uint32_t mapId = groupFolderMapId(groupId);
  Ref<FolderItem> folder = newFolder(mapId, now);
  const TreeContext tree = context.treeContext();
  FolderItem* under = parent ? parent->folder.get() : pseudoFolder_.get();
  const TreeItem item = addChild(tree, *folder, name, false, under);
  if (item == 0) return nullptr;
  context.folders.insert(mapId, folder);
  if (pseudoFolder_) markAncestors(tree, *pseudoFolder_);
  markAncestors(tree, *folder);
  // The record is made only after the tree item exists, so a failed folder leaves no group behind.
  Group& group = groups_[groupId];
  group.item = item;
  group.folder = std::move(folder);
  // Starts at 0 because addFoundFile increments before naming, so the first file gets _0001.
  group.counter = 0;
  return &group;
}

ResultCode FoundByTypeCollection::addFoundFile(const SignatureSearch& library,
                                               std::int32_t typeId, const RunList& sectors,
                                               std::uint64_t size, AnalysisContext& context,
                                               TreeItem anchor) {
  const std::uint64_t now = fileTimeNow();
  // The pseudo-folder comes first because top-level groups are added under it.
  if (!ensurePseudoFolder(context, anchor, now)) return kTreeItemFailed;
  Group* group = findOrCreateGroup(library, typeId, context, now, 0);
  if (!group) return kTreeItemFailed;
  context.tree.expand(pseudoItem_, true);

  const char* typeName = library.typeName(typeId);
  // An unnamed type adds nothing and leaves the group's counter unchanged.
  if (!typeName) return rc::Ok;
  ++group->counter;
  const std::string name = numberedName(typeName, group->counter);
  if (name.empty() || !group->folder) return rc::Ok;
  {
    // The lock covers only the change to the file list and is released before the main window is
    // messaged.
    ExclusiveTreeLock hold(context.treeLock);
    group->folder->addFile(fileCounter_++, DataLocation(std::make_unique<RunList>(sectors)), name,
                           size, now, now, true);
  }
  const TreeContext tree = context.treeContext();
  const TreeItem current = tree.current();
  // Only a list that currently shows this group needs refreshing.
  if (current != 0 && current == group->item) tree.send(MsgFolderChanged{current, 0});
  return rc::Ok;
}

ResultCode FoundByTypeCollection::save(ArchiveWriter& out) const {
  out.i32(kVersion);
  out.u32(fileCounter_);
  for (const auto& [groupId, group] : groups_) {
    // Groups without a folder are not saved, so load never meets them.
    if (!group.folder) continue;
    out.u32(groupId);
    out.u32(group.counter);
  }
  // A group id of 0 ends the list; load stops there.
  out.i32(0);
  return rc::Ok;
}

ResultCode FoundByTypeCollection::load(ArchiveReader& in, FolderMap& folders) {
  clear();
  std::int32_t version = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kVersion) return rc::UnsupportedVersion;
  if (!in.u32(fileCounter_)) return rc::ArchiveFormat;
  pseudoFolder_ = folders.find(kFoundByTypeFolderId);
  if (pseudoFolder_) pseudoItem_ = pseudoFolder_->singleItem();
  for (;;) {  // each pair takes 8 bytes, so a damaged record runs out of bytes
    std::uint32_t groupId = 0, counter = 0;
    if (!in.u32(groupId)) return rc::ArchiveFormat;
    if (groupId == 0) return rc::Ok;
    if (!in.u32(counter)) return rc::ArchiveFormat;
    // Without the pseudo-folder the pairs are still read, so the stream stays in step, but they
    // are dropped.
    if (!pseudoFolder_) continue;
    Ref<FolderItem> folder = folders.find(groupFolderMapId(groupId));
    if (!folder) continue;
    Group& group = groups_[groupId];
    group.item = folder->singleItem();
    group.folder = std::move(folder);
    group.counter = counter;
  }
}

// fileCounter_ is left alone, so numbering continues after a clear.
void FoundByTypeCollection::clear() {
  pseudoItem_ = 0;
  pseudoFolder_ = Ref<FolderItem>();
  groups_.clear();
}

}  // namespace bravik
