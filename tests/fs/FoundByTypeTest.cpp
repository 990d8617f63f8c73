/*
 * Tests the collection that files found by type signature are added to. It builds a found-by-type
 * pseudo-folder at the top level of the tree, with one group folder under it for each library
 * group. File names come from the library and a number counted per group, and file ids come from
 * one counter for the whole collection. Model carries one analysis' state, and the fixture loads
 * the resources first, since the pseudo-folder's text comes from them. Saving, then restoring the
 * folder map and the tree and loading the record, must continue both counters. Damaged records are
 * refused.
 */
#include "fs/FoundByTypeCollection.h"

#include <gtest/gtest.h>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/NamingSignatureLibrary.h"

namespace bravik {
namespace {

using Library = test::NamingSignatureLibrary;
constexpr std::uint32_t kImages = Library::kImages;
constexpr std::uint32_t kArchives = Library::kArchives;
constexpr std::int32_t kJpeg = Library::kJpeg, kGif = Library::kGif, kUnnamed = Library::kUnnamed,
                       kZip = Library::kZip, kNoGroup = Library::kNoGroup;

// restoreTree compares against this id to find the new root item after a reload.
constexpr std::uint32_t kRootId = 5;

// One analysis' model: folders, tree, lock and main window, with a top-level "root" item that
// stands for a volume's root directory.
struct Model {
  // A second top-level folder, "other", shows where the pseudo-folder is inserted relative to an
  // anchor.
  Model() {
    context.mainWindow = &window;
    context.currentItem = &current;
    root = topLevelFolder(kRootId, "root");
    topLevelFolder(6, "other");
  }
  TreeItem topLevelFolder(std::uint32_t id, const std::string& text) {
    Ref<FolderItem> folder = makeRef<FolderItem>(id);
    folders.insert(id, folder);
    // The item parameter carries the folder id, which saveSession reads back.
    const TreeItem item = tree.insertItem(kTreeRoot, kTreeLast, text, ImageFolder, ImageFolder, id);
    folder->bind(item);
    return item;
  }
  std::vector<std::string> topLevel() const {
    std::vector<std::string> texts;
    for (TreeItem c = tree.firstChild(kTreeRoot); c != 0; c = tree.nextSibling(c)) texts.push_back(tree.itemText(c));
    return texts;
  }
  // A folder missing from the map gives an empty list.
  std::vector<std::string> names(std::uint32_t folderId) const {
    std::vector<std::string> list;
    if (Ref<FolderItem> folder = folders.find(folderId))
      for (const FileItem& f : folder->files()) list.push_back(f.name);
    return list;
  }
  int image(TreeItem item) const {
    int normal = 0, selected = 0;
    tree.itemImages(item, normal, selected);
    return normal;
  }

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  HeadlessMainWindowSink window;
  std::atomic<TreeItem> current{0};
  AnalysisContext context{folders, tree, lock};
  TreeItem root = 0;
};

RunList runs(std::uint32_t first, std::uint32_t last) {
  RunList list;
  list.add(first, last);
  return list;
}

class FoundByTypeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }
  // Every file gets the same run (sectors 100 to 107) and size 4000; without an anchor, kTreeLast
  // is passed.
  ResultCode add(Model& model, std::int32_t type, TreeItem anchor = kTreeLast) {
    return collection_.addFoundFile(library_, type, runs(100, 107), 4000, model.context, anchor);
  }

  Library library_;
  FoundByTypeCollection collection_;
};

const std::uint32_t kImagesMapId = FoundByTypeCollection::groupFolderMapId(kImages);
const std::uint32_t kArchivesMapId = FoundByTypeCollection::groupFolderMapId(kArchives);

TEST_F(FoundByTypeTest, GroupFoldersLieUnderThePseudoFolderAndCountTheirOwnFiles) {
  // Both pairs sum to 0xFFFFFFEF: 0x80000000 + 0x7FFFFFEF and 0x8000000B + 0x7FFFFFE4.
  EXPECT_EQ(kImagesMapId, 0x7FFFFFEFu);
  EXPECT_EQ(FoundByTypeCollection::groupFolderMapId(0x8000000Bu), 0x7FFFFFE4u);
  Model model;
  // With root as the anchor, the pseudo-folder goes right after root and before "other".
  for (std::int32_t type : {kJpeg, kGif, kJpeg, kZip}) EXPECT_EQ(add(model, type, model.root), rc::Ok);

  EXPECT_EQ(model.topLevel(), (std::vector<std::string>{"root", resourceText(TextId::FoundByType), "other"}));
  // Numbers are counted per group: GIF takes 0002 inside Images, and the ZIP starts again at 0001
  // in Archives.
  EXPECT_EQ(model.names(kImagesMapId),
            (std::vector<std::string>{"ImageJPEG_0001.jpg", "ImageGIF_0002.gif", "ImageJPEG_0003.jpg"}));
  EXPECT_EQ(model.names(kArchivesMapId), (std::vector<std::string>{"ArchiveZIP_0001.zip"}));
  EXPECT_EQ(collection_.fileCounter(), 4u);

  Ref<FolderItem> pseudo = model.folders.find(kFoundByTypeFolderId);
  ASSERT_TRUE(pseudo);
  const TreeItem pseudoItem = pseudo->singleItem();
  EXPECT_EQ(model.image(pseudoItem), ImageFoundByType);
  EXPECT_TRUE(model.tree.isExpanded(pseudoItem));
  Ref<FolderItem> images = model.folders.find(kImagesMapId);
  ASSERT_TRUE(images);
  EXPECT_EQ(model.tree.parent(images->singleItem()), pseudoItem);
  EXPECT_EQ(model.tree.itemText(images->singleItem()), "Images");
  EXPECT_EQ(model.image(images->singleItem()), ImageMarkedFolder);

  // Ids come from the collection-wide counter starting at 0: JPEG 0, GIF 1, JPEG 2, ZIP 3, so the
  // third image has id 2 and id 3 belongs to the ZIP.
  const FileItem& third = images->files()[2];
  EXPECT_EQ(third.id, 2u);
  EXPECT_EQ(third.deleted, 1);
  EXPECT_EQ(third.size, 4000u);
  ASSERT_EQ(third.location.kind(), SectorRuns);
  EXPECT_EQ(*third.location.runs(), runs(100, 107));
  EXPECT_EQ(images->findFile(3), nullptr) << "file 3 is the ZIP in the other group";
}

TEST_F(FoundByTypeTest, WithoutAnAnchorThePseudoFolderIsTheLastTopLevelItem) {
  Model model;
  ASSERT_EQ(add(model, kGif), rc::Ok);
  EXPECT_EQ(model.topLevel(), (std::vector<std::string>{"root", "other", resourceText(TextId::FoundByType)}));
}

// The unnamed type returns Ok and creates the empty group folder, while the type with no group
// fails. Neither advances the file counter or the group's number.
TEST_F(FoundByTypeTest, TypesTheLibraryDoesNotNameOrFileAddNothing) {
  Model model;
  EXPECT_EQ(add(model, kUnnamed), rc::Ok);
  EXPECT_TRUE(model.names(kImagesMapId).empty()) << "the group folder exists, empty";
  EXPECT_EQ(add(model, kNoGroup), kTreeItemFailed);
  EXPECT_EQ(collection_.fileCounter(), 0u);
  ASSERT_EQ(add(model, kJpeg), rc::Ok);
  EXPECT_EQ(model.names(kImagesMapId), (std::vector<std::string>{"ImageJPEG_0001.jpg"}))
      << "the unnamed type took no number";
}

// Of the two adds, only the JPEG goes to the shown group, so only one folder-changed message
// arrives. The ZIP to Archives is silent.
TEST_F(FoundByTypeTest, TheFileListIsToldWhenItShowsTheGroup) {
  Model model;
  ASSERT_EQ(add(model, kJpeg), rc::Ok);
  const TreeItem group = model.folders.find(kImagesMapId)->singleItem();
  model.current = group;
  model.window.clear();
  ASSERT_EQ(add(model, kJpeg), rc::Ok);
  ASSERT_EQ(add(model, kZip), rc::Ok);
  const std::vector<WindowMessage> expected = {{MsgFolderChanged{group, 0}, false}};
  EXPECT_EQ(model.window.messages(), expected);
}

// What a session keeps: the folder map, the tree as shown, the collection's record.
struct Session {
  std::vector<std::uint8_t> folders;
  std::vector<std::uint8_t> collection;
  // Holds only the top-level items; groups holds the children of the pseudo-folder.
  std::vector<std::pair<std::uint32_t, std::string>> topLevel;  // folder id and text
  std::vector<std::pair<std::uint32_t, std::string>> groups;
};

// Records each top-level item's folder id and text in order, and the pseudo-folder's group
// children, as the tree shows them.
Session saveSession(const Model& model, const FoundByTypeCollection& collection) {
  Session s;
  ArchiveWriter folders, record;
  model.folders.save(folders);
  EXPECT_EQ(collection.save(record), rc::Ok);
  s.folders = folders.take();
  s.collection = record.take();
  for (TreeItem c = model.tree.firstChild(kTreeRoot); c != 0; c = model.tree.nextSibling(c)) {
    s.topLevel.emplace_back(static_cast<std::uint32_t>(model.tree.itemParam(c)), model.tree.itemText(c));
    if (static_cast<std::uint32_t>(model.tree.itemParam(c)) == kFoundByTypeFolderId)
      for (TreeItem g = model.tree.firstChild(c); g != 0; g = model.tree.nextSibling(g))
        s.groups.emplace_back(static_cast<std::uint32_t>(model.tree.itemParam(g)), model.tree.itemText(g));
  }
  return s;
}

// Restores the folders and the tree into `model` as a session load does, before the analyser's
// state.
void restoreTree(const Session& s, Model& model) {
  // Items whose folder is not in the loaded map are skipped; the images passed are fixed values,
  // not the saved ones.
  model.tree.deleteAll();
  ArchiveReader folders(s.folders);
  ASSERT_EQ(model.folders.load(folders), rc::Ok);
  for (const auto& [id, text] : s.topLevel) {
    Ref<FolderItem> folder = model.folders.find(id);
    if (!folder) continue;
    const TreeItem item = model.tree.insertItem(kTreeRoot, kTreeLast, text, 1, 1, id);
    folder->bind(item);
    // Item handles change on reinsertion, so model.root must follow the new item.
    if (id == kRootId) model.root = item;
    if (id != kFoundByTypeFolderId) continue;
    for (const auto& [groupId, groupText] : s.groups) {
      Ref<FolderItem> group = model.folders.find(groupId);
      if (group) group->bind(model.tree.insertItem(item, kTreeLast, groupText, 4, 4, groupId));
    }
  }
}

// After reload the file counter stands at 4 and the group numbers continue. The next JPEG is 0004
// with id 4, and the next ZIP is 0002.
TEST_F(FoundByTypeTest, ALoadedCollectionContinuesItsCountersInTheRestoredFolders) {
  Model before;
  for (std::int32_t type : {kJpeg, kGif, kJpeg, kZip}) ASSERT_EQ(add(before, type, before.root), rc::Ok);
  const Session session = saveSession(before, collection_);

  Model after;
  restoreTree(session, after);
  FoundByTypeCollection restored;
  ArchiveReader in(session.collection);
  ASSERT_EQ(restored.load(in, after.folders), rc::Ok);
  // The record must be read to its end.
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(restored.fileCounter(), 4u);
  ASSERT_EQ(restored.addFoundFile(library_, kJpeg, runs(9, 9), 1, after.context, after.root), rc::Ok);
  ASSERT_EQ(restored.addFoundFile(library_, kZip, runs(9, 9), 1, after.context, after.root), rc::Ok);

  EXPECT_EQ(after.names(kImagesMapId).back(), "ImageJPEG_0004.jpg");
  EXPECT_EQ(after.names(kArchivesMapId).back(), "ArchiveZIP_0002.zip");
  EXPECT_EQ(after.folders.find(kImagesMapId)->files().back().id, 4u);
  // The collection binds to the restored pseudo-folder and groups by their map ids instead of
  // creating new ones.
  EXPECT_EQ(after.topLevel().size(), before.topLevel().size()) << "no second pseudo-folder";
  EXPECT_EQ(after.tree.itemCount(), before.tree.itemCount());
}

// Without the folders, load still succeeds. The file counter survives, so the next id is 2, while
// the group number starts again at 0001 in a newly created group folder.
TEST_F(FoundByTypeTest, ARecordWithoutItsFoldersKeepsOnlyTheFileCounter) {
  Model before;
  for (std::int32_t type : {kJpeg, kGif}) ASSERT_EQ(add(before, type), rc::Ok);
  const Session session = saveSession(before, collection_);

  Model empty;  // the folders were not restored
  FoundByTypeCollection restored;
  ArchiveReader in(session.collection);
  ASSERT_EQ(restored.load(in, empty.folders), rc::Ok);
  EXPECT_EQ(in.remaining(), 0u) << "the groups' pairs are read and dropped";
  ASSERT_EQ(restored.addFoundFile(library_, kJpeg, runs(9, 9), 1, empty.context, kTreeLast), rc::Ok);
  EXPECT_EQ(empty.names(kImagesMapId), (std::vector<std::string>{"ImageJPEG_0001.jpg"}));
  EXPECT_EQ(empty.folders.find(kImagesMapId)->files().front().id, 2u);
}

TEST_F(FoundByTypeTest, DamagedRecordsAreRefused) {
  Model model;
  ASSERT_EQ(add(model, kJpeg), rc::Ok);
  ArchiveWriter out;
  collection_.save(out);
  std::vector<std::uint8_t> bytes = out.take();
  // int32 300, uint32 counter 1, the images group and its counter 1, int32 0.
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x2C, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0x80, 1, 0, 0, 0, 0, 0, 0, 0}));

  FoundByTypeCollection loaded;
  std::vector<std::uint8_t> otherVersion = bytes;
  // Version 301 instead of 300.
  otherVersion[0] = 0x2D;
  ArchiveReader wrong(otherVersion);
  EXPECT_EQ(loaded.load(wrong, model.folders), rc::UnsupportedVersion);
  // Cuts at 2, 6, 10 and 19 fall inside the version, the counter, the group id and the last int32,
  // and each gives ArchiveFormat.
  for (std::size_t cut : {std::size_t{2}, std::size_t{6}, std::size_t{10}, bytes.size() - 1}) {
    ArchiveReader shortRecord(bytes.data(), cut);
    EXPECT_EQ(loaded.load(shortRecord, model.folders), rc::ArchiveFormat) << cut;
  }
}

}  // namespace
}  // namespace bravik
