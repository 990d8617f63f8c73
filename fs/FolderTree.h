#pragma once
// How found folders appear in the folder tree. A folder may be shown by several items (when its
// parent is shown in several places); every item's parameter is the folder id and its image
// tells folder (1), deleted folder (3), folder holding or leading to deleted entries (4), the
// found-by-type folder (5) and the recycle-bin folder (6, or 7 when it holds deleted entries).
// The file list is told through the main window when the folder it shows changes (2035) or when
// one of its child folders gets the mark (2036).
#include <atomic>
#include <string>

#include "base/MainWindowSink.h"
#include "base/TreeWindow.h"
#include "fs/FolderMap.h"

namespace bravik {

class TreeLock;

// The shared objects the tree operations work on.
struct TreeContext {
  TreeWindow* tree = nullptr;
  FolderMap* folders = nullptr;
  // The item whose folder the file list shows (may be null: none).
  const std::atomic<TreeItem>* currentItem = nullptr;
  MainWindowSink* mainWindow = nullptr;

  TreeItem current() const { return currentItem ? currentItem->load() : 0; }
  void send(const MainWindowMessage& message) const {
    if (mainWindow) mainWindow->send(message);
  }
};

// A top-level item for `folder` after `insertAfter` (kTreeLast, or an item); 0 on failure.
TreeItem addTopLevel(const TreeContext& context, FolderItem& folder, const std::string& name,
                     bool deleted, TreeItem insertAfter = kTreeLast);
// An item for `child` under every item of `parent`, sorted by name. Returns the last new item;
// 0 when there is no parent or an insertion fails.
TreeItem addChild(const TreeContext& context, FolderItem& child, const std::string& name,
                  bool deleted, FolderItem* parent);
// Marks every item of `folder` and their ancestors as leading to deleted entries.
void markAncestors(const TreeContext& context, const FolderItem& folder);
// Gives a singly shown folder its name and state (a folder without an item gets a top-level one).
void renameInPlace(const TreeContext& context, FolderItem& folder, const std::string& name,
                   bool deleted);
// Moves a singly shown folder (with everything under it) under every item of `newParent`.
// False when either has no item.
bool moveUnder(const TreeContext& context, FolderItem& folder, const std::string& name,
               bool deleted, FolderItem& newParent);
// Copies `oldItem` and everything under it to `newParentItem` as `name`, binding the copies.
void copySubtree(const TreeContext& context, TreeItem oldItem, const std::string& name,
                 TreeItem newParentItem);
// Deletes `item` and everything under it, unbinding the items from their folders; unless
// `unbindOnly`, folders left without items are removed from the map.
void deleteSubtree(const TreeContext& context, TreeItem item, bool unbindOnly);

// Adds a file to `folder` under the exclusive tree lock, marks the ancestors of a deleted file
// and tells the file list when it shows the folder.
void placeFile(const TreeContext& context, TreeLock& lock, FolderItem& folder,
               std::uint32_t fileId, DataLocation location, std::string name, std::uint64_t size,
               std::uint64_t creation, std::uint64_t modification, bool deleted);

}  // namespace bravik
