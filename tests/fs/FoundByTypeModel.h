#pragma once
// The model a session restores before an analyser's state: the found-by-type pseudo-folder with
// the group folders of the first two library folders, each shown by one tree item, so a loaded
// found-by-type record has folders to bind to.
#include <atomic>

#include "base/HeadlessTreeWindow.h"
#include "fs/AnalysisContext.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/TreeLock.h"

namespace bravik::test {

struct FoundByTypeModel {
  FoundByTypeModel() {
    const TreeItem pseudo = add(kFoundByTypeFolderId, kTreeRoot);
    for (std::uint32_t group : {0x80000000u, 0x80000001u})
      add(FoundByTypeCollection::groupFolderMapId(group), pseudo);
    context.currentItem = &current;
  }
  TreeItem add(std::uint32_t id, TreeItem parent) {
    Ref<FolderItem> folder = makeRef<FolderItem>(id);
    folders.insert(id, folder);
    const TreeItem item = tree.insertItem(parent, kTreeLast, "folder", 1, 1, id);
    folder->bind(item);
    current = item;  // the file list shows the last group
    return item;
  }

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  std::atomic<TreeItem> current{0};
  AnalysisContext context{folders, tree, lock};
};

}  // namespace bravik::test
