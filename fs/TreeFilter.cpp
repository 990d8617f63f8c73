/*
 * Decides which tree items stay under a file filter and marks each file's hidden flag. The whole
 * tree is first flattened into a vector, where each item comes after its parent and keeps that
 * parent's index. With the simple criterion the vector is walked forwards, so a parent's verdict
 * is known before its children's. Otherwise it is walked backwards, so children are decided first
 * and lift their parent. Files are marked under the exclusive tree lock, one folder at a time.
 */
#include "fs/TreeFilter.h"

#include <algorithm>
#include <vector>

namespace bravik {

namespace {

struct WalkedItem {
  TreeItem item;
  std::size_t parent;  // index in the walk; kNoParent for a top-level item
  // False until one of the passes below decides that the item stays.
  bool stays;
};

constexpr std::size_t kNoParent = static_cast<std::size_t>(-1);

// Every item of the tree, each after its parent (depth first, in the tree's order).
std::vector<WalkedItem> walkTree(const TreeWindow& tree) {
  std::vector<WalkedItem> walked;
  std::vector<std::pair<TreeItem, std::size_t>> pending;
  auto pushChildren = [&](TreeItem parent, std::size_t parentIndex) {
    const std::size_t first = pending.size();
    for (TreeItem c = tree.firstChild(parent); c != 0 && pending.size() < kMaxFilteredItems;
         c = tree.nextSibling(c))
      pending.emplace_back(c, parentIndex);
    // Reversing makes the stack pop the first child first. Example: children A, B, C are pushed as
    // C, B, A, so A is walked next and the tree's order is kept.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  };
  pushChildren(kTreeRoot, kNoParent);
  while (!pending.empty() && walked.size() < kMaxFilteredItems) {
    const auto [item, parent] = pending.back();
    pending.pop_back();
    walked.push_back({item, parent, false});
    // The item's own index becomes its children's parent index, and it is always lower than
    // theirs.
    pushChildren(item, walked.size() - 1);
  }
  return walked;
}

// Marks the files of the item's folder by the filter; true when one of them passes.
bool markFiles(const TreeWindow& tree, TreeItem item, const FolderMap& folders, TreeLock& lock,
               const FileFilter& filter) {
  const Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(item)));
  if (!folder) return false;
  bool anyPasses = false;
  // The lock is held for one folder's files and is let go before the next folder.
  ExclusiveTreeLock hold(lock);
  for (FileItem& file : folder->files()) {
    const bool passes = filter.acceptsFile(file.deleted != 0, file);
    // Every file is written, so marks left by an earlier filter are replaced.
    file.hiddenByFilter = passes ? 0 : 1;
    anyPasses = anyPasses || passes;
  }
  return anyPasses;
}

int imageOf(const TreeWindow& tree, TreeItem item) {
  int image = 0;
  int selectedImage = 0;
  tree.itemImages(item, image, selectedImage);
  return image;
}

}  // namespace

bool isDeletedLikeImage(int image) {
  return image == ImageDeletedLike2 || image == ImageDeletedFolder || image == ImageFoundByType ||
         image == ImageRecycleBin;
}

bool isMarkedImage(int image) {
  return image == ImageMarkedFolder || image == ImageRecycleBinMarked;
}

std::unordered_set<TreeItem> applyFilterToTree(const TreeWindow& tree, const FolderMap& folders,
                                               TreeLock& lock, const FileFilter& filter) {
  std::vector<WalkedItem> walked = walkTree(tree);
  if (filter.simpleMode()) {
    // Parents come first, so each item knows whether its parent stays.
    for (WalkedItem& entry : walked) {
      const int image = imageOf(tree, entry.item);
      const bool parentStays = entry.parent == kNoParent || walked[entry.parent].stays;
      // A deleted-like item under an item that does not stay is hidden too.
      entry.stays = parentStays && (isDeletedLikeImage(image) || isMarkedImage(image));
      if (entry.stays) markFiles(tree, entry.item, folders, lock, filter);
    }
  } else {
    // Children come last, so walking backwards decides every sub-item before its parent.
    for (auto entry = walked.rbegin(); entry != walked.rend(); ++entry) {
      // Every walked item's files are marked in this mode, whatever the item's verdict.
      const bool ownFiles = markFiles(tree, entry->item, folders, lock, filter);
      if (ownFiles) entry->stays = true;
      if (!entry->stays && !filter.criteria().hideEmptyFolders) {
        entry->stays = filter.acceptsFolder(isDeletedLikeImage(imageOf(tree, entry->item)),
                                            tree.itemText(entry->item));
      }
      // The parent comes earlier in the vector, so it is visited later in this walk and already
      // sees the lift. Example: for walked [A, B under A], B staying sets A before A is looked at.
      if (entry->stays && entry->parent != kNoParent) walked[entry->parent].stays = true;
    }
  }
  std::unordered_set<TreeItem> hidden;
  for (const WalkedItem& entry : walked) {
    if (!entry.stays) hidden.insert(entry.item);
  }
  return hidden;
}

void clearFilterFromFolders(const FolderMap& folders, TreeLock& lock) {
  for (const Ref<FolderItem>& folder : folders.all()) {
    // Taking the lock per folder lets readers in between folders.
    ExclusiveTreeLock hold(lock);
    for (FileItem& file : folder->files()) file.hiddenByFilter = 0;
  }
}

}  // namespace bravik
