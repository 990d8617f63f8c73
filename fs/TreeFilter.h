#pragma once
// The filter applied to the folder tree: which tree items stay, and which files of their folders
// are hidden (FileItem::hiddenByFilter, set under the exclusive TreeLock).
//
// With deleted-only as the one criterion, an item stays when it is deleted-like (images 2, 3, 5,
// 6) or marked as leading to deleted entries (4, 7), and its parent stays. Otherwise an item
// stays when its folder holds a file the filter accepts, when one of its sub-items stays, or,
// unless empty folders are hidden, when the filter accepts the folder itself (its deleted-like
// image and its text). Files of every folder walked are marked hidden or visible.
#include <cstddef>
#include <unordered_set>

#include "base/TreeWindow.h"
#include "fs/FileFilter.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"

namespace bravik {

// Items walked at most (far beyond any real tree).
inline constexpr std::size_t kMaxFilteredItems = std::size_t{1} << 26;

// Applies an active `filter`; returns every item that does not stay.
std::unordered_set<TreeItem> applyFilterToTree(const TreeWindow& tree, const FolderMap& folders,
                                               TreeLock& lock, const FileFilter& filter);

// Marks every file of every folder visible again.
void clearFilterFromFolders(const FolderMap& folders, TreeLock& lock);

bool isDeletedLikeImage(int image);
bool isMarkedImage(int image);

}  // namespace bravik
