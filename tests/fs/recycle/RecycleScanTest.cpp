// The recycle-bin scan over a tree built by hand, with index files served from memory: which
// bin folders it looks into, how records and index files are matched with the entries in the
// bins, and what it never lists.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Endian.h"
#include "base/HeadlessTreeWindow.h"
#include "base/Utf16Text.h"
#include "fs/FolderTree.h"
#include "fs/TreeLock.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "tests/support/StubAnalyzer.h"

namespace bravik::test {
namespace {

// A file's content held in memory.
class MemoryReader : public FileReader {
 public:
  // Takes ownership of its own copy of the bytes.
  explicit MemoryReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Returns 0 from the end onward; otherwise it copies at most what remains. With 544 bytes,
  // offset 540 and count 10, it copies 4.
  std::uint32_t read(std::uint64_t offset, std::uint32_t count, void* buffer) override {
    if (offset >= bytes_.size()) return 0;
    const auto take = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, take);
    return take;
  }
  std::uint64_t size() const override { return bytes_.size(); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Serves the content stored under a location's value; there is no volume to read on from.
class MemoryAnalyzer : public StubAnalyzer {
 public:
  MemoryAnalyzer() : StubAnalyzer(FsFat) {}
  // Looks up `location.value()`. Files added without content have no entry and get null, so the
  // scan cannot read them. The size and name arguments are ignored.
  std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t, const std::string&,
                                         OperationReport*) override {
    const auto it = contents.find(location.value());
    // Each open copies the stored bytes into a new reader, so `contents` stays whole for a second
    // scan.
    return it == contents.end() ? nullptr : std::make_unique<MemoryReader>(it->second);
  }
  // Keyed by the location value, which `file` sets to the file id.
  std::map<std::int64_t, std::vector<std::uint8_t>> contents;
};

// A 20-byte header with the record size at offset 12, followed by the records back to back.
// `recordSize` lets a test declare a size the records do not have, such as 280.
std::vector<std::uint8_t> info2(std::initializer_list<std::vector<std::uint8_t>> records,
                                std::uint32_t recordSize = 800) {
  std::vector<std::uint8_t> bytes(20, 0);
  putLe32(bytes.data() + 12, recordSize);
  for (const auto& r : records) bytes.insert(bytes.end(), r.begin(), r.end());
  return bytes;
}

// Builds an 800-byte record: code-page path at 0, number at 260, drive at 264, UTF-16 path at 280
// and kind word at 796. Drive 2 stands for C and 3 for D.
std::vector<std::uint8_t> record(std::uint32_t number, std::uint32_t drive, const std::string& path,
                                 std::uint32_t kind) {
  std::vector<std::uint8_t> r(800, 0);
  std::memcpy(r.data(), path.data(), path.size());
  putLe32(r.data() + 260, number);
  putLe32(r.data() + 264, drive);
  const std::u16string units = utf8ToUtf16(path);
  for (std::size_t i = 0; i < units.size(); ++i) putLe16(r.data() + 280 + 2 * i, units[i]);
  putLe32(r.data() + 796, kind);
  return r;
}

// Version 2 at offset 0; the size field at 8 stays zero. The unit count at 24 includes the
// terminator, which comes from the zero fill after the name at 28.
std::vector<std::uint8_t> indexV2(const std::string& path) {
  const std::u16string units = utf8ToUtf16(path);
  std::vector<std::uint8_t> bytes(28 + 2 * (units.size() + 1), 0);
  putLe64(bytes.data(), 2);
  putLe32(bytes.data() + 24, static_cast<std::uint32_t>(units.size() + 1));
  for (std::size_t i = 0; i < units.size(); ++i) putLe16(bytes.data() + 28 + 2 * i, units[i]);
  return bytes;
}

class RecycleScan : public ::testing::Test {
 protected:
  // The root folder is named ".", which is why reported paths begin with "./". The recycle-bin
  // folder is a separate top-level item registered under kRecycleFolderId.
  void SetUp() override {
    if (!resources().loaded()) resources().load();
    context.cancel = &cancel;
    context.report = &report;
    root_ = folder(1, ".", nullptr);
    Ref<FolderItem> pseudo = makeRef<FolderItem>(kRecycleFolderId);
    addTopLevel(tree(), *pseudo, "Recycle Bin", false);
    folders.insert(kRecycleFolderId, pseudo);
  }

  TreeContext tree() { return context.treeContext(); }

  // Registers the folder under `id` and adds its tree item below `parent`, or at top level when
  // `parent` is null.
  Ref<FolderItem> folder(std::uint32_t id, const std::string& name, FolderItem* parent) {
    Ref<FolderItem> made = makeRef<FolderItem>(id);
    folders.insert(id, made);
    if (parent)
      addChild(tree(), *made, name, false, parent);
    else
      addTopLevel(tree(), *made, name, false);
    return made;
  }

  // A file with content (given) or without (its location value is its id).
  void file(FolderItem& in, std::uint32_t id, const std::string& name, std::vector<std::uint8_t> content = {},
            bool deleted = false) {
    // Files without content get size 100, and no reader can be opened for them.
    const std::uint64_t size = content.empty() ? 100 : content.size();
    if (!content.empty()) analyser.contents[id] = std::move(content);
    // Holds the tree lock exclusively while the file is added.
    ExclusiveTreeLock hold(lock);
    in.addFile(id, DataLocation(AnalyserLocation0, id), name, size, 0, 0, deleted);
  }

  // Paths below the recycle-bin folder, files and folders ("name/").
  std::multiset<std::string> listed() const {
    // Unlike a map listing, this also records each folder as "name/". The multiset keeps
    // duplicates, so a second listing of the same entry raises the size.
    std::multiset<std::string> out;
    Ref<FolderItem> pseudo = folders.find(kRecycleFolderId);
    std::vector<std::pair<TreeItem, std::string>> pending{{pseudo->boundItems().front(), ""}};
    while (!pending.empty()) {
      const auto [item, prefix] = pending.back();
      pending.pop_back();
      if (Ref<FolderItem> f = folders.find(static_cast<std::uint32_t>(treeWindow.itemParam(item))))
        for (const FileItem& file : f->files()) out.insert(prefix + file.name);
      for (TreeItem c = treeWindow.firstChild(item); c != 0; c = treeWindow.nextSibling(c)) {
        out.insert(prefix + treeWindow.itemText(c) + "/");
        pending.emplace_back(c, prefix + treeWindow.itemText(c) + "/");
      }
    }
    return out;
  }

  MemoryAnalyzer analyser;
  HeadlessTreeWindow treeWindow;
  FolderMap folders;
  TreeLock lock{false};
  OperationReport report;
  std::atomic<bool> cancel{false};
  AnalysisContext context{folders, treeWindow, lock};
  Ref<FolderItem> root_;
};

TEST_F(RecycleScan, Info2BinsOfEverySidFolderAndBothKindsOfEntries) {
  Ref<FolderItem> bin = folder(2, "recycler", root_.get());
  // Lower-case "s-1-5-21-2" must be scanned like "S-1-5-21-1".
  Ref<FolderItem> sid1 = folder(3, "S-1-5-21-1", bin.get());
  Ref<FolderItem> sid2 = folder(4, "s-1-5-21-2", bin.get());
  // Kind word 0: the entry may be a folder or a file; both are looked for.
  Ref<FolderItem> dc7 = folder(5, "DC7", sid1.get());
  // Record 7 on drive 2 names DC7. Both the folder DC7 and the file dc7.TXT (case ignored) become
  // "a.txt", one as a folder and one as a file.
  file(*dc7, 50, "inside.txt");
  file(*sid1, 51, "dc7.TXT");
  file(*sid1, 52, "Info2", info2({record(7, 2, "C:\\docs\\a.txt", 0), record(8, 2, "C:\\docs\\b.doc", 0)}));
  // DC8.doc is deleted but is still listed as "b.doc"; it is what marks the recycle-bin folder.
  file(*sid1, 53, "DC8.doc", {}, true);
  // Kind word 0x10: only a folder is looked for; drive 40 has no letter.
  file(*sid2, 60, "DD1.txt");
  Ref<FolderItem> dd1 = folder(6, "DD1", sid2.get());
  // Kind 0x10 on drive D matches only the folder DD1, so the file DD1.txt is not listed. The
  // drive-40 record has no letter and matches nothing.
  file(*sid2, 61, "INFO2", info2({record(1, 3, "D:\\x\\Kept Folder", 0x10), record(2, 40, "C:\\z.txt", 0)}));
  // No record in this bin's INFO2 has number 2 on drive C, so DC2.txt stays unlisted.
  file(*sid2, 62, "DC2.txt");

  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  EXPECT_EQ(listed(), (std::multiset<std::string>{"a.txt", "a.txt/", "a.txt/inside.txt", "b.doc",
                                                  "Kept Folder/"}));
  // A deleted entry marks the recycle-bin folder.
  int image = 0, selected = 0;
  treeWindow.itemImages(folders.find(kRecycleFolderId)->boundItems().front(), image, selected);
  EXPECT_EQ(image, ImageRecycleBinMarked);
  // A second scan lists nothing twice.
  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  // After a second scan, the multiset still holds exactly the first five paths.
  EXPECT_EQ(listed().size(), 5u);
}

TEST_F(RecycleScan, VistaPairsOnlyWithTheirIndexFile) {
  Ref<FolderItem> bin = folder(2, "$RECYCLE.BIN", root_.get());
  Ref<FolderItem> sid = folder(3, "S-1-5-21-9", bin.get());
  // The pair is found by the part after "$I"/"$R", with the lower-case "$i" accepted. The name
  // comes from the version-2 index path.
  file(*sid, 10, "$iABC123.doc", indexV2("C:\\Users\\a\\report.doc"));
  file(*sid, 11, "$RABC123.doc");
  file(*sid, 12, "$RNOINDEX.txt");                       // no $I beside it
  file(*sid, 13, "$IGONE.txt", indexV2("C:\\gone.txt"));  // no $R beside it
  file(*sid, 14, "$I", indexV2("C:\\two.txt"));           // name too short to have a pair
  file(*sid, 15, "$R");
  Ref<FolderItem> dir = folder(4, "$RDIR001", sid.get());
  file(*dir, 40, "in-dir.txt");
  file(*sid, 16, "$IDIR001", indexV2("C:\\Projects\\Plans"));
  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  EXPECT_EQ(listed(), (std::multiset<std::string>{"report.doc", "Plans/", "Plans/in-dir.txt"}));
}

TEST_F(RecycleScan, BinsOutsideTheRootAndStoppedScansListNothing) {
  Ref<FolderItem> elsewhere = folder(2, "Other", root_.get());
  // A bin below "Other" rather than directly under the root is never scanned.
  Ref<FolderItem> bin = folder(3, "RECYCLED", elsewhere.get());
  file(*bin, 30, "DC1.txt");
  file(*bin, 31, "INFO2", info2({record(1, 2, "C:\\a.txt", 0)}));
  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  EXPECT_TRUE(listed().empty());
  // The same bin under the root folder, but the scan is asked to stop.
  Ref<FolderItem> top = folder(4, "RECYCLED", root_.get());
  file(*top, 40, "DC1.txt");
  file(*top, 41, "INFO2", info2({record(1, 2, "C:\\a.txt", 0)}));
  // A raised stop makes the scan return Ok without listing anything; clearing it lets the same bin
  // list "a.txt".
  cancel = true;
  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  EXPECT_TRUE(listed().empty());
  cancel = false;
  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  EXPECT_EQ(listed(), std::multiset<std::string>{"a.txt"});
}

TEST_F(RecycleScan, DamagedIndexFilesAreReportedByPath) {
  Ref<FolderItem> bin = folder(2, "RECYCLER", root_.get());
  Ref<FolderItem> sid = folder(3, "S-1", bin.get());
  file(*sid, 30, "DC1.txt");
  // A declared record size of 280 must be reported with the INFO2 path and the number 280.
  file(*sid, 31, "INFO2", info2({record(1, 2, "C:\\a.txt", 0)}, 280));
  Ref<FolderItem> vista = folder(4, "$Recycle.Bin", root_.get());
  file(*vista, 40, "$IX.txt", {1, 0, 0});
  file(*vista, 41, "$RX.txt");
  ASSERT_EQ(analyser.scanRecycleBins(context, 1), rc::Ok);
  EXPECT_TRUE(listed().empty());
  const std::string text = report.text();
  EXPECT_NE(text.find("./RECYCLER/S-1/INFO2"), std::string::npos) << text;
  EXPECT_NE(text.find("280"), std::string::npos) << text;
  EXPECT_NE(text.find("./$Recycle.Bin/$IX.txt"), std::string::npos) << text;
  EXPECT_EQ(report.problemCount(), 2);
}

}  // namespace
}  // namespace bravik::test
