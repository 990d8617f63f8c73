/*
 * Keeps the folder tree in step with found folders. Each item carries its folder id as parameter
 * and is bound back to the folder, so copies, moves and deletions find folders through the map.
 * Marking climbs from a folder's items to the root; a move copies the subtree under each item of
 * the new parent and then deletes the old one. The file list hears only of changes touching the
 * item it shows.
 */
#include "fs/FolderTree.h"

#include <unordered_set>
#include <utility>
#include <vector>

#include "fs/TreeLock.h"

namespace bravik {

namespace {

bool isDeletedLike(int image) { return image == 2 || image == 3 || image == 5 || image == 6; }
bool isMarked(int image) { return image == ImageMarkedFolder || image == ImageRecycleBinMarked; }

int imageOf(const TreeWindow& tree, TreeItem item) {
  int image = 0, selected = 0;
  tree.itemImages(item, image, selected);
  return image;
}

void setImage(TreeWindow& tree, TreeItem item, int image) { tree.setItemImages(item, image, image); }

// True when some child item of `item` is deleted-like or marked.
bool childLeadsToDeleted(const TreeWindow& tree, TreeItem item) {
  // Only direct children are checked; deeper deleted entries count through the marks markAncestors
  // has already set on the children on their path.
  for (TreeItem c = tree.firstChild(item); c != 0; c = tree.nextSibling(c)) {
    const int image = imageOf(tree, c);
    if (isDeletedLike(image) || isMarked(image)) return true;
  }
  return false;
}

std::uint32_t folderIdOf(const TreeWindow& tree, TreeItem item) {
  return static_cast<std::uint32_t>(tree.itemParam(item));
}

}  // namespace

TreeItem addTopLevel(const TreeContext& context, FolderItem& folder, const std::string& name,
                     bool deleted, TreeItem insertAfter) {
  int image = deleted ? ImageDeletedFolder : ImageFolder;
  // The special ids override the deleted state, so these two folders get their own images.
  if (folder.id == kFoundByTypeFolderId) image = ImageFoundByType;
  if (folder.id == kRecycleFolderId) image = ImageRecycleBin;
  const TreeItem item = context.tree->insertItem(kTreeRoot, insertAfter, name, image, image, folder.id);
  if (item == 0) return 0;
  folder.bind(item);
  return item;
}

TreeItem addChild(const TreeContext& context, FolderItem& child, const std::string& name,
                  bool deleted, FolderItem* parent) {
  if (!parent) return 0;
  const int image = deleted ? ImageDeletedFolder : ImageFolder;
  TreeItem last = 0;
  for (TreeItem p : parent->boundItems()) {
    const TreeItem item = context.tree->insertItem(p, kTreeSort, name, image, image, child.id);
    // A failed insertion ends the loop; items already made under earlier parents stay bound.
    if (item == 0) return 0;
    if (p == context.current()) context.send(MsgFolderChanged{p, item});
    child.bind(item);
    last = item;
  }
  return last;
}

void markAncestors(const TreeContext& context, const FolderItem& folder) {
  TreeWindow& tree = *context.tree;
  for (TreeItem start : folder.boundItems()) {
    // The walk does not stop at a marked item, so each call climbs to the root; deleted and
    // already marked items keep their image.
    for (TreeItem item = start; item != 0;) {
      const int image = imageOf(tree, item);
      if (image == ImageFolder) setImage(tree, item, ImageMarkedFolder);
      if (image == ImageRecycleBin) setImage(tree, item, ImageRecycleBinMarked);
      const TreeItem parent = tree.parent(item);
      if (parent != 0 && parent == context.current())
        context.send(MsgSubfolderMarked{parent, item});
      item = parent;
    }
  }
}

void renameInPlace(const TreeContext& context, FolderItem& folder, const std::string& name,
                   bool deleted) {
  if (!folder.hasSingleBinding()) return;
  const TreeItem item = folder.singleItem();
  // A folder shown nowhere gets a new top-level item instead, appended at the end.
  if (item == 0) {
    addTopLevel(context, folder, name, deleted, kTreeLast);
    return;
  }
  context.tree->setItemText(item, name);
  // A deleted folder keeps its current image; a live one is reset to the plain image before the
  // mark is reconsidered.
  if (!deleted) setImage(*context.tree, item, ImageFolder);
  if (childLeadsToDeleted(*context.tree, item) || folder.hasDeletedFile())
    markAncestors(context, folder);
}

bool moveUnder(const TreeContext& context, FolderItem& folder, const std::string& name,
               bool deleted, FolderItem& newParent) {
  if (!folder.hasSingleBinding()) return false;
  const TreeItem oldItem = folder.singleItem();
  if (oldItem == 0 || newParent.boundItems().empty()) return false;
  TreeWindow& tree = *context.tree;
  int image = ImageFolder;
  if (deleted)
    image = ImageDeletedFolder;
  else if (childLeadsToDeleted(tree, oldItem) || folder.hasDeletedFile())
    image = ImageMarkedFolder;
  // The image is set on the old item before copying, so every copy inherits it.
  setImage(tree, oldItem, image);
  if (isMarked(image) || deleted) markAncestors(context, newParent);
  // Unbinding first leaves the folder bound only to its new copies; deleteSubtree then unbinds the
  // rest of the old subtree without removing any folder from the map.
  folder.unbind(oldItem);
  for (TreeItem p : newParent.boundItems()) copySubtree(context, oldItem, name, p);
  deleteSubtree(context, oldItem, true);
  return true;
}

void copySubtree(const TreeContext& context, TreeItem oldItem, const std::string& name,
                 TreeItem newParentItem) {
  if (oldItem == newParentItem) return;
  TreeWindow& tree = *context.tree;
  // (item to copy, its text, the item to copy it under); iterative, since folders can nest
  // deeper than a stack allows.
  struct Pending {
    TreeItem from;
    std::string text;
    TreeItem under;
  };
  std::vector<Pending> pending{{oldItem, name, newParentItem}};
  // Copies made here are never copied again, even when the new place lies inside the subtree.
  std::unordered_set<TreeItem> made;
  while (!pending.empty()) {
    Pending job = std::move(pending.back());
    pending.pop_back();
    int image = 0, selected = 0;
    // An item whose images cannot be read is skipped along with its whole subtree.
    if (!tree.itemImages(job.from, image, selected)) continue;
    const std::int64_t param = tree.itemParam(job.from);
    const TreeItem copy = tree.insertItem(job.under, kTreeSort, job.text, image, selected, param);
    if (copy == 0) continue;
    made.insert(copy);
    if (tree.isExpanded(job.from)) tree.expand(copy, true);
    if (job.under == context.current())
      context.send(MsgFolderChanged{job.under, copy});
    // The copy is bound to the folder its parameter names, when the map still holds it.
    if (Ref<FolderItem> folder = context.folders->find(static_cast<std::uint32_t>(param))) folder->bind(copy);
    // Moving A under its own child B: B gets the copy A'; when B is copied, A' is among its
    // children but is in made, so it is skipped.
    for (TreeItem c = tree.firstChild(job.from); c != 0; c = tree.nextSibling(c))
      if (!made.count(c)) pending.push_back({c, tree.itemText(c), copy});
  }
}

void deleteSubtree(const TreeContext& context, TreeItem item, bool unbindOnly) {
  TreeWindow& tree = *context.tree;
  // Children before their parents: collect in pre-order, then visit backwards.
  std::vector<TreeItem> order{item};
  for (std::size_t i = 0; i < order.size(); ++i)
    for (TreeItem c = tree.firstChild(order[i]); c != 0; c = tree.nextSibling(c)) order.push_back(c);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (Ref<FolderItem> folder = context.folders->find(folderIdOf(tree, *it))) {
      folder->unbind(*it);
      // The folder is dropped from the map only when its last item is gone; a folder still shown
      // elsewhere stays.
      if (!unbindOnly && folder->boundItems().empty()) context.folders->remove(folder->id, folder.get());
    }
  }
  tree.deleteItem(item);
}

void placeFile(const TreeContext& context, TreeLock& lock, FolderItem& folder,
               std::uint32_t fileId, DataLocation location, std::string name, std::uint64_t size,
               std::uint64_t creation, std::uint64_t modification, bool deleted) {
  {
    // The exclusive lock covers only the list change; marking and the message run after it is
    // released.
    ExclusiveTreeLock hold(lock);
    folder.addFile(fileId, std::move(location), std::move(name), size, creation, modification, deleted);
  }
  if (deleted) markAncestors(context, folder);
  const TreeItem current = context.current();
  // Sent with no new item, and only when one of the folder's items is the one the file list shows.
  if (current != 0 && folder.isBoundTo(current)) context.send(MsgFolderChanged{current, 0});
}

}  // namespace bravik
