/*
 * Exercises the folder-tree functions against a headless tree window and a headless main-window
 * sink, checking the item images, texts, parents and window messages they leave behind. The
 * fixture gathers the tree, the folder map, the item the file list shows and the window into one
 * TreeContext that every call takes. Folders are made through folder(), which puts them in the map
 * first, because some operations look folders up or drop them by id. Several tests set current_
 * and clear the window before the call under test, so that only that call's messages are compared.
 */
#include "fs/FolderTree.h"

#include <gtest/gtest.h>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"

namespace bravik {
namespace {

class FolderTreeTest : public ::testing::Test {
 protected:
  // The context only points at the other members, so whatever the functions change is read back
  // directly from tree_, folders_, current_ and window_.
  FolderTreeTest() : context_{&tree_, &folders_, &current_, &window_} {}

  Ref<FolderItem> folder(std::uint32_t id) {
    auto f = makeRef<FolderItem>(id);
    folders_.insert(id, f);
    return f;
  }
  // Each check also asserts that the normal and selected images agree, so a test needs to compare
  // only one value.
  int image(TreeItem item) const {
    int normal = 0, selected = 0;
    EXPECT_TRUE(tree_.itemImages(item, normal, selected));
    EXPECT_EQ(normal, selected);
    return normal;
  }
  // Walks first child, then siblings, so the texts come back in display order.
  std::vector<std::string> childTexts(TreeItem item) const {
    std::vector<std::string> texts;
    for (TreeItem c = tree_.firstChild(item); c != 0; c = tree_.nextSibling(c)) texts.push_back(tree_.itemText(c));
    return texts;
  }

  HeadlessTreeWindow tree_;
  FolderMap folders_;
  std::atomic<TreeItem> current_{0};
  HeadlessMainWindowSink window_;
  TreeContext context_;
};

// kTreeSort compares without case, and names that compare equal keep their insertion order
// ("Alpha" before "ALPHA"). kTreeLast appends, kTreeFirst prepends, and an existing item as the
// position inserts right after it.
TEST_F(FolderTreeTest, SortedInsertionIgnoresCaseAndLastAppends) {
  for (const char* name : {"beta", "Alpha", "gamma", "ALPHA", "Beta2"})
    tree_.insertItem(kTreeRoot, kTreeSort, name, 1, 1, 0);
  EXPECT_EQ(childTexts(kTreeRoot), (std::vector<std::string>{"Alpha", "ALPHA", "beta", "Beta2", "gamma"}));
  const TreeItem last = tree_.insertItem(kTreeRoot, kTreeLast, "aaa", 1, 1, 0);
  const TreeItem first = tree_.insertItem(kTreeRoot, kTreeFirst, "zzz", 1, 1, 0);
  tree_.insertItem(kTreeRoot, first, "after-first", 1, 1, 0);
  EXPECT_EQ(childTexts(kTreeRoot).back(), "aaa");
  EXPECT_EQ(childTexts(kTreeRoot)[1], "after-first");
  // A top-level item reports parent 0, not kTreeRoot.
  EXPECT_EQ(tree_.parent(last), 0u);
  EXPECT_TRUE(tree_.deleteItem(first));
  EXPECT_EQ(childTexts(kTreeRoot).front(), "after-first");
}

// An ordinary folder gets image 1 and a deleted one 3; the found-by-type and recycle
// pseudo-folders get 5 and 6, while the metafiles folder gets the plain image 1. The item
// parameter carries the folder id.
TEST_F(FolderTreeTest, PseudoFoldersAndDeletedFoldersGetTheirImages) {
  struct Case {
    std::uint32_t id;
    bool deleted;
    int image;
  } cases[] = {{5, false, 1}, {6, true, 3}, {kFoundByTypeFolderId, false, 5},
               {kRecycleFolderId, false, 6}, {kMetafilesFolderId, false, 1}};
  for (const auto& c : cases) {
    auto f = folder(c.id);
    const TreeItem item = addTopLevel(context_, *f, "x", c.deleted);
    ASSERT_NE(item, 0u);
    EXPECT_EQ(image(item), c.image);
    EXPECT_EQ(static_cast<std::uint32_t>(tree_.itemParam(item)), c.id);
    EXPECT_TRUE(f->isBoundTo(item));
  }
}

// A folder shown in two places gets a child item under each of them, and the return value is the
// last item created.
TEST_F(FolderTreeTest, ChildrenAppearUnderEveryPlaceTheParentIsShown) {
  auto root = folder(5);
  auto shared = folder(10);
  const TreeItem rootItem = addTopLevel(context_, *root, "root", false);
  // The shared folder is shown in two places.
  addChild(context_, *shared, "one", false, root.get());
  addTopLevel(context_, *shared, "two", false);
  ASSERT_EQ(shared->boundItems().size(), 2u);
  current_ = shared->boundItems()[0];

  auto child = folder(11);
  const TreeItem last = addChild(context_, *child, "child", true, shared.get());
  EXPECT_EQ(child->boundItems().size(), 2u);
  EXPECT_EQ(last, child->boundItems()[1]);
  EXPECT_EQ(image(last), ImageDeletedFolder);
  // Only one message arrives, because the file list shows the shared folder's first place.
  const auto messages = window_.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], (WindowMessage{MsgFolderChanged{current_.load(), child->boundItems()[0]}, false}));
  // Without a parent folder nothing is added and 0 is returned.
  EXPECT_EQ(addChild(context_, *child, "orphan", false, nullptr), 0u);
  (void)rootItem;
}

// Placing a deleted file marks b, a and root, but the deleted folder keeps its deleted image. The
// window hears of it as a marked subfolder, naming the shown root item and its child a on the
// path.
TEST_F(FolderTreeTest, DeletedFilesMarkEveryAncestorAndTellTheShownFolder) {
  auto bin = folder(kRecycleFolderId);
  auto root = folder(5);
  auto a = folder(6);
  auto b = folder(7);
  const TreeItem binItem = addTopLevel(context_, *bin, "bin", false);
  const TreeItem rootItem = addTopLevel(context_, *root, "root", false);
  const TreeItem aItem = addChild(context_, *a, "a", false, root.get());
  const TreeItem deletedItem = addChild(context_, *folder(8), "gone", true, a.get());
  const TreeItem bItem = addChild(context_, *b, "b", false, a.get());
  current_ = rootItem;
  window_.clear();

  TreeLock lock(false);
  // File id 1, no data location, size 10, both times 0, deleted.
  placeFile(context_, lock, *b, 1, DataLocation(), "lost.txt", 10, 0, 0, true);
  EXPECT_EQ(image(bItem), ImageMarkedFolder);
  EXPECT_EQ(image(aItem), ImageMarkedFolder);
  EXPECT_EQ(image(rootItem), ImageMarkedFolder);
  EXPECT_EQ(image(deletedItem), ImageDeletedFolder);
  EXPECT_EQ(window_.messages(),
            (std::vector<WindowMessage>{{MsgSubfolderMarked{rootItem, aItem}, false}}));

  // A live file in the shown folder only refreshes the list.
  window_.clear();
  current_ = bItem;
  placeFile(context_, lock, *b, 2, DataLocation(), "kept.txt", 10, 0, 0, false);
  EXPECT_EQ(window_.messages(), (std::vector<WindowMessage>{{MsgFolderChanged{bItem, 0}, false}}));
  ASSERT_EQ(b->files().size(), 2u);

  // The recycle folder gets its own marked image rather than ImageMarkedFolder.
  markAncestors(context_, *bin);
  EXPECT_EQ(image(binItem), ImageRecycleBinMarked);
}

// moveUnder rebinds the placeholder to a new item under the real parent, with the new text. The
// new item keeps the expanded state and carries over the subtree, and the marking is taken both
// from the moved item's deleted child and from the new parent.
TEST_F(FolderTreeTest, APlaceholderMovesUnderItsRealParentWithItsSubtree) {
  auto root = folder(5);
  addTopLevel(context_, *root, "root", false);
  auto parent = folder(20);
  addChild(context_, *parent, "Documents", false, root.get());
  // A placeholder met before its parent: shown at the top level, with a child of its own.
  auto placeholder = folder(30);
  const TreeItem oldItem = addTopLevel(context_, *placeholder, "$30", false);
  auto inner = folder(31);
  addChild(context_, *inner, "inner", true, placeholder.get());
  tree_.expand(oldItem, true);

  ASSERT_TRUE(moveUnder(context_, *placeholder, "Letters", false, *parent));
  ASSERT_EQ(placeholder->boundItems().size(), 1u);
  const TreeItem moved = placeholder->singleItem();
  EXPECT_NE(moved, oldItem);
  EXPECT_EQ(tree_.itemText(moved), "Letters");
  EXPECT_EQ(tree_.parent(moved), parent->singleItem());
  EXPECT_EQ(image(moved), ImageMarkedFolder);  // its child is a deleted folder
  EXPECT_TRUE(tree_.isExpanded(moved));
  EXPECT_EQ(image(parent->singleItem()), ImageMarkedFolder);
  EXPECT_EQ(childTexts(moved), std::vector<std::string>{"inner"});
  ASSERT_EQ(inner->boundItems().size(), 1u);
  EXPECT_EQ(tree_.parent(inner->singleItem()), moved);
  // The old place is gone, the folders stay in the map.
  EXPECT_EQ(childTexts(kTreeRoot), std::vector<std::string>{"root"});
  EXPECT_TRUE(folders_.find(31));
  // A folder with no item of its own cannot be moved, and moveUnder returns false.
  EXPECT_FALSE(moveUnder(context_, *folder(40), "x", false, *parent));
}

// Renaming an unbound folder creates a top-level item for it, with the deleted image. Once that
// folder holds a deleted file, renaming it as not deleted gives it the marked image.
TEST_F(FolderTreeTest, RenameCopyAndDeleteKeepBindingsConsistent) {
  auto root = folder(5);
  auto placeholder = folder(50);
  // Unbound: renaming gives it a top-level item.
  renameInPlace(context_, *placeholder, "$50", true);
  const TreeItem item = placeholder->singleItem();
  ASSERT_NE(item, 0u);
  EXPECT_EQ(image(item), ImageDeletedFolder);
  TreeLock lock(false);
  placeFile(context_, lock, *placeholder, 1, DataLocation(), "x", 1, 0, 0, true);
  renameInPlace(context_, *placeholder, "Found", false);
  EXPECT_EQ(tree_.itemText(item), "Found");
  EXPECT_EQ(image(item), ImageMarkedFolder);

  // Copying a subtree into itself ends.
  auto child = folder(51);
  const TreeItem childItem = addChild(context_, *child, "child", false, placeholder.get());
  // The target lies inside the copied subtree, yet the copy is made once and then ends. Each
  // folder in it ends up with exactly two items.
  copySubtree(context_, item, "again", childItem);
  EXPECT_EQ(placeholder->boundItems().size(), 2u);
  EXPECT_EQ(child->boundItems().size(), 2u);

  // Deleting the subtree removes the copy nested in it as well. Folders 50 and 51 are left without
  // items and leave the map, while folder 5 never had an item and stays.
  deleteSubtree(context_, item, false);
  // The copies under the deleted subtree went with it; folders left without items leave the map.
  EXPECT_TRUE(placeholder->boundItems().empty());
  EXPECT_FALSE(folders_.find(50));
  EXPECT_FALSE(folders_.find(51));
  EXPECT_TRUE(folders_.find(5));
  EXPECT_EQ(tree_.itemCount(), 0u);
}

}  // namespace
}  // namespace bravik
