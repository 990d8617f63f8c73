// The search by name over a small tree built by hand:
//   .            (folder 5)   readme.txt, Photo.JPG (deleted)
//     Docs       (folder 6)   letter.doc
//       Old      (folder 7, deleted)   old letter.doc (deleted)
//     Pictures   (folder 8)   photo-2.jpg
#include "fs/NameSearch.h"

#include <gtest/gtest.h>

#include "base/HeadlessTreeWindow.h"

namespace bravik::test {
namespace {

class NameSearch : public ::testing::Test {
 protected:
  NameSearch() {
    root = item(kTreeRoot, ".", ImageMarkedFolder, 5, {{"readme.txt", false}, {"Photo.JPG", true}});
    docs = item(root, "Docs", ImageMarkedFolder, 6, {{"letter.doc", false}});
    old = item(docs, "Old", ImageDeletedFolder, 7, {{"old letter.doc", true}});
    pictures = item(root, "Pictures", ImageFolder, 8, {{"photo-2.jpg", false}});
  }

  TreeItem item(TreeItem parent, const std::string& text, int image, std::uint32_t id,
                const std::vector<std::pair<std::string, bool>>& files) {
    const TreeItem added = tree.insertItem(parent, kTreeLast, text, image, image, id);
    Ref<FolderItem> folder = makeRef<FolderItem>(id);
    for (const auto& [name, deleted] : files)
      folder->addFile(static_cast<std::uint32_t>(folder->files().size()), {}, name, 1, 0, 0, deleted);
    folders.insert(id, folder);
    return added;
  }

  NameSearchHit find(const std::string& text, TreeItem start, bool deletedOnly = false,
                     bool matchCase = false, bool continueAfterStart = false) {
    NameSearchScope scope{tree, folders, lock, listFolder, listSelect, hidden.empty() ? nullptr : &hidden};
    return searchByName(scope, {text, false, matchCase, deletedOnly, continueAfterStart}, start, cancel);
  }

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  std::atomic<bool> cancel{false};
  TreeItem listFolder = 0;
  std::function<bool()> listSelect;
  std::unordered_set<TreeItem> hidden;
  TreeItem root = 0, docs = 0, old = 0, pictures = 0;
};

TEST_F(NameSearch, FindsFoldersAndFilesInTreeOrder) {
  // A folder's own name comes before its files; the walk needs no expanded items.
  EXPECT_FALSE(tree.isExpanded(docs));
  NameSearchHit hit = find("old", root);
  EXPECT_TRUE(hit.found);
  EXPECT_EQ(hit.folder, old);
  EXPECT_FALSE(hit.fileToSelect);
  hit = find("letter", root);
  EXPECT_EQ(hit.folder, docs);
  EXPECT_TRUE(hit.fileToSelect);
  EXPECT_EQ(hit.fileName, "letter.doc");
  EXPECT_FALSE(find("nothing like it", root).found);
}

TEST_F(NameSearch, WrapsRoundAndStopsAtTheStart) {
  // From Pictures the walk wraps to the root; readme.txt is found there.
  NameSearchHit hit = find("readme", pictures);
  EXPECT_EQ(hit.folder, root);
  EXPECT_EQ(hit.fileName, "readme.txt");
  // Find next from the hit in Pictures: its own text is skipped, the others are looked at once.
  hit = find("pictures", pictures, false, false, true);
  EXPECT_FALSE(hit.found);
}

TEST_F(NameSearch, DeletedOnlyAndCase) {
  NameSearchHit hit = find("letter", root, true);
  EXPECT_EQ(hit.folder, old);
  EXPECT_EQ(hit.fileName, "old letter.doc");
  EXPECT_FALSE(find("Docs", root, true).found);  // an existing folder's name is no hit
  hit = find("photo", root);
  EXPECT_EQ(hit.fileName, "Photo.JPG");
  hit = find("photo", root, false, true);
  EXPECT_EQ(hit.fileName, "photo-2.jpg");
}

TEST_F(NameSearch, TheListedFolderAsksTheListAndHiddenItemsAreSkipped) {
  listFolder = docs;
  int asked = 0;
  listSelect = [&asked] { return ++asked == 1; };
  NameSearchHit hit = find("letter", docs, false, false, true);
  EXPECT_EQ(hit.folder, docs);
  EXPECT_FALSE(hit.fileToSelect);  // the list has selected it already
  // The list has no further one: the walk goes on to Old.
  hit = find("letter", docs, false, false, true);
  EXPECT_EQ(hit.folder, old);
  EXPECT_EQ(asked, 2);

  hidden = {old};
  listFolder = 0;
  hit = find("old", root);
  EXPECT_FALSE(hit.found);
  Ref<FolderItem> rootFolder = folders.find(5);
  rootFolder->files()[0].hiddenByFilter = 1;
  EXPECT_FALSE(find("readme", pictures).found);
}

TEST_F(NameSearch, CancelStopsTheWalk) {
  cancel = true;
  EXPECT_FALSE(find("photo", root).found);
}

}  // namespace
}  // namespace bravik::test
