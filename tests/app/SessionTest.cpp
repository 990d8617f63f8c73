// The session file: its records byte for byte against vectors built by hand, the tree records'
// order rules, every failure of a damaged or foreign file (cut at every byte, huge counts and
// lengths, depth jumps), the matching of the saved volume, and a save and load through the scan
// controller that restores the same folders, files and tree.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>

#include "app/ScanController.h"
#include "app/session/SessionArchive.h"
#include "app/session/SessionFile.h"
#include "app/session/SessionTree.h"
#include "app/session/SessionVolume.h"
#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessPrompter.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/AnalyzerFactory.h"
#include "fs/TreeLock.h"
#include "io/ImageInfo.h"
#include "io/VolumeInfo.h"
#include "partitions/DeviceList.h"
#include "partitions/PartitionInfo.h"
#include "platform/VolumeNamespace.h"
#include "services/ResourceLibrary.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StubAnalyzer.h"

namespace bravik {
namespace {

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }
void appendU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void appendU64(Bytes& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void appendText(Bytes& out, const std::string& text) {
  out.push_back(static_cast<std::uint8_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
}
// A tree record as the file holds it.
void appendRecord(Bytes& out, std::uint16_t depth, std::uint32_t id, std::uint8_t image, const std::string& text) {
  append(out, {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(depth >> 8)});
  appendU32(out, id);
  append(out, {image, image});
  appendText(out, text);
}

// A folder model with its tree: the folders given by id, each shown by one item.
struct Model {
  Model() { context.currentItem = &current; }
  Ref<FolderItem> folder(std::uint32_t id) {
    Ref<FolderItem> f = makeRef<FolderItem>(id);
    folders.insert(id, f);
    return f;
  }
  TreeItem show(FolderItem& f, TreeItem parent, const std::string& text, int image) {
    const TreeItem item = tree.insertItem(parent, kTreeLast, text, image, image, f.id);
    f.bind(item);
    return item;
  }
  // The tree as its records: every item's depth, parameter, images and text.
  Bytes treeBytes() const {
    ArchiveWriter out;
    saveTreeRecords(out, tree);
    return out.take();
  }

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  std::atomic<TreeItem> current{0};
  AnalysisContext context{folders, tree, lock};
};

// ".", "Docs" under it, "Old" under that, and the found-by-type folder at the top level.
void buildTinyTree(Model& m) {
  const TreeItem root = m.show(*m.folder(5), kTreeRoot, ".", 1);
  const TreeItem docs = m.show(*m.folder(7), root, "Docs", 4);
  m.show(*m.folder(9), docs, "Old", 3);
  m.show(*m.folder(kFoundByTypeFolderId), kTreeRoot, "Found", 5);
}

Bytes tinyTreeRecords() {
  Bytes b;
  appendRecord(b, 1, 5, 1, ".");
  appendRecord(b, 2, 7, 4, "Docs");
  appendRecord(b, 3, 9, 3, "Old");
  appendRecord(b, 1, 0xFFFFFFF0u, 5, "Found");
  appendU32(b, 0);
  return b;
}

TEST(SessionTree, RecordsAreWrittenDepthFirstAndReadBackIntoBoundItems) {
  Model saved;
  buildTinyTree(saved);
  EXPECT_EQ(saved.treeBytes(), tinyTreeRecords());

  Model loaded;
  for (std::uint32_t id : {5u, 7u, 9u, kFoundByTypeFolderId}) loaded.folder(id);
  const Bytes bytes = tinyTreeRecords();
  ArchiveReader in(bytes);
  ASSERT_EQ(loadTreeRecords(in, loaded.tree, loaded.folders), rc::Ok);
  EXPECT_EQ(in.remaining(), 0u);
  EXPECT_EQ(loaded.treeBytes(), bytes);
  const TreeItem old = loaded.folders.find(9)->singleItem();
  ASSERT_NE(old, 0u);
  EXPECT_EQ(loaded.tree.itemText(old), "Old");
  EXPECT_EQ(loaded.tree.itemText(loaded.tree.parent(old)), "Docs");
}

TEST(SessionTree, EmptyTreeAndLongTexts) {
  Model empty;
  EXPECT_EQ(empty.treeBytes(), (Bytes{0, 0, 0, 0}));
  // A text is kept to 259 characters; a multi-byte character is never cut.
  Model m;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "\xC3\xA9";  // é
  m.show(*m.folder(5), kTreeRoot, text, 1);
  const Bytes bytes = m.treeBytes();
  ArchiveReader in(bytes.data() + 8, bytes.size() - 8);
  std::string stored;
  ASSERT_TRUE(in.str(stored));
  EXPECT_EQ(stored, text.substr(0, 2 * kSessionTreeTextLimit));
}

TEST(SessionTree, OrderRulesAndDamage) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> depths;  // one record each (folder ids 5, 7, 9, 11...)
    std::uint16_t secondHalf;           // of the end mark
    bool cut;                           // the last byte is missing
    ResultCode expected;
  };
  const Case cases[] = {
      {"in order", {1, 2, 3, 2, 1}, 0, false, rc::Ok},
      {"first record below the top", {2}, 0, false, kSessionTreeOrder},
      {"depths 1, 2, 4", {1, 2, 4}, 0, false, kSessionTreeOrder},
      {"end mark's second half", {1}, 7, false, kSessionTreeOrder},
      {"cut", {1, 2}, 0, true, rc::ArchiveFormat},
  };
  for (const Case& c : cases) {
    Model m;
    Bytes b;
    std::uint32_t id = 5;
    for (std::uint16_t depth : c.depths) {
      m.folder(id);
      appendRecord(b, depth, id, 1, "f");
      id += 2;
    }
    append(b, {0, 0, static_cast<std::uint8_t>(c.secondHalf), 0});
    if (c.cut) b.pop_back();
    ArchiveReader in(b);
    EXPECT_EQ(loadTreeRecords(in, m.tree, m.folders), c.expected) << c.what;
  }
}

TEST(SessionTree, ARecordWithoutItsFolderMakesNoItemAndItsChildrenGoUnderTheLastItemOfItsDepth) {
  Model m;
  for (std::uint32_t id : {5u, 7u, 9u}) m.folder(id);
  Bytes b;
  appendRecord(b, 1, 5, 1, ".");
  appendRecord(b, 2, 7, 1, "Docs");
  appendRecord(b, 2, 77, 1, "gone");
  appendRecord(b, 3, 9, 1, "Inner");
  appendU32(b, 0);
  ArchiveReader in(b);
  ASSERT_EQ(loadTreeRecords(in, m.tree, m.folders), rc::Ok);
  const TreeItem inner = m.folders.find(9)->singleItem();
  EXPECT_EQ(m.tree.itemText(m.tree.parent(inner)), "Docs");

  // Children of a missing top-level folder have no item to go under.
  Model lone;
  lone.folder(9);
  Bytes c;
  appendRecord(c, 1, 77, 1, "gone");
  appendRecord(c, 2, 9, 1, "Inner");
  appendU32(c, 0);
  ArchiveReader cin(c);
  EXPECT_EQ(loadTreeRecords(cin, lone.tree, lone.folders), kSessionTreeOrder);
}

// A whole session of the tiny tree (one file in ".") for an image, by hand: the analyser adds
// no state of its own here.
Bytes tinySession(const std::string& imagePath) {
  Bytes b;
  appendU32(b, 300);
  appendU32(b, 300);  // the descriptor's wrapper: version, kind 1 (image)
  appendU32(b, 1);
  appendU32(b, 300);  // the image record: version, path, name
  appendText(b, imagePath);
  appendText(b, "x.img");
  appendU32(b, 300);  // the folder map
  auto entry = [&b](std::uint32_t id, std::uint8_t deleted, std::uint64_t created, std::uint64_t modified,
                    std::uint32_t kind, std::uint64_t location) {
    append(b, {1});
    appendU32(b, id);
    append(b, {deleted});
    appendU64(b, created);
    appendU64(b, modified);
    appendU32(b, 300);
    appendU32(b, kind);
    appendU64(b, location);
  };
  for (std::uint32_t id : {5u, 7u, 9u, 0xFFFFFFF0u}) {
    append(b, {1});
    appendU32(b, id);
    append(b, {1});
    entry(id, 0, 0, 0, 0xFFFFFFFFu, UINT64_MAX);  // no location
    appendU32(b, id == 5 ? 1 : 0);
    if (id == 5) {
      append(b, {1});
      entry(0x10000000, 1, 3, 4, 0, 0x2000);
      appendText(b, "a.txt");
      append(b, {3});
      appendU64(b, 3);
    }
  }
  append(b, {0});
  const Bytes tree = tinyTreeRecords();
  b.insert(b.end(), tree.begin(), tree.end());
  return b;
}

TEST(SessionArchive, TheWholeFileOfATinyTreeByteForByte) {
  Model m;
  buildTinyTree(m);
  m.folders.find(5)->addFile(0x10000000, DataLocation(AnalyserLocation0, 0x2000), "a.txt", 3, 3, 4, true);
  test::StubAnalyzer analyser(FsFat);
  const auto image = makeRef<ImageInfo>("/abs/x.img", "x.img");
  ArchiveWriter out;
  ASSERT_EQ(writeSession(out, image.get(), analyser, m.context), rc::Ok);
  const Bytes expected = tinySession("/abs/x.img");
  EXPECT_EQ(out.bytes(), expected);

  // Read back into a model that held something else: the same records come out.
  Model loaded;
  buildTinyTree(loaded);
  loaded.folder(1234);
  ArchiveReader in(expected);
  Ref<SourceInfo> saved;
  ASSERT_EQ(readSessionVolume(in, saved), rc::Ok);
  ASSERT_EQ(saved->Kind(), SourceKind::Image);
  EXPECT_EQ(static_cast<ImageInfo&>(*saved).path(), "/abs/x.img");
  ASSERT_EQ(restoreSession(in, analyser, loaded.context), rc::Ok);
  ArchiveWriter again;
  ASSERT_EQ(writeSession(again, saved.get(), analyser, loaded.context), rc::Ok);
  EXPECT_EQ(again.bytes(), expected);

  // A relative image path is stored absolute.
  ArchiveWriter relative;
  ASSERT_EQ(writeSession(relative, makeRef<ImageInfo>("x.img", "x.img").get(), analyser, m.context), rc::Ok);
  ArchiveReader rin(relative.bytes());
  ASSERT_EQ(readSessionVolume(rin, saved), rc::Ok);
  EXPECT_EQ(static_cast<ImageInfo&>(*saved).path().front(), '/');
  EXPECT_EQ(writeSession(relative, nullptr, analyser, m.context), rc::NoDescriptor);
}

TEST(SessionArchive, VersionsKindsCutsAndHugeValues) {
  const Bytes good = tinySession("/abs/x.img");
  // Offsets in the tiny session: the descriptor's kind at 8, the path's length at 16, the
  // folder map from 17 + 10 + 6, the first folder's file count 48 bytes into the map.
  const std::size_t mapStart = 4 + 8 + 4 + 11 + 6;
  const std::size_t fileCount = mapStart + 48;
  const std::size_t treeStart = good.size() - tinyTreeRecords().size();
  struct Case {
    const char* what;
    std::size_t at;
    Bytes bytes;
    ResultCode expected;
  };
  const Case cases[] = {
      {"session version 301", 0, {0x2D, 0x01, 0, 0}, rc::UnsupportedVersion},
      {"first word of another file", 0, {'P', 'K', 3, 4}, rc::UnsupportedVersion},
      {"wrapper version 299", 4, {0x2B, 0x01, 0, 0}, rc::UnsupportedVersion},
      {"a whole disk", 8, {2, 0, 0, 0}, rc::UnknownDescriptorKind},
      {"an unknown kind", 8, {9, 0, 0, 0}, rc::UnknownDescriptorKind},
      {"a path of 4 GiB", 16, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, rc::ArchiveFormat},
      {"a path of 64 KiB", 16, {0xFF, 0xFD, 0xFF}, rc::ArchiveFormat},
      {"folder map version", mapStart, {0x2D, 0x01, 0, 0}, rc::UnsupportedVersion},
      {"two billion files", fileCount, {0xFF, 0xFF, 0xFF, 0x7F}, rc::ArchiveFormat},
      {"a negative file count", fileCount, {0xFF, 0xFF, 0xFF, 0xFF}, rc::ArchiveFormat},
      {"tree starts at depth 3", treeStart, {3, 0}, kSessionTreeOrder},
      {"tree depth jump", treeStart + 10, {3, 0}, kSessionTreeOrder},
      {"a tree text of 4 GiB", treeStart + 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, rc::ArchiveFormat},
  };
  test::StubAnalyzer analyser(FsFat);
  for (const Case& c : cases) {
    Bytes bytes = good;
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<std::ptrdiff_t>(c.at));
    Model m;
    ArchiveReader in(bytes);
    Ref<SourceInfo> saved;
    ResultCode code = readSessionVolume(in, saved);
    if (succeeded(code)) code = restoreSession(in, analyser, m.context);
    EXPECT_EQ(code, c.expected) << c.what;
  }
  // Cut anywhere before its end, the file fails to load; never quietly.
  for (std::size_t size = 0; size < good.size(); ++size) {
    Model m;
    ArchiveReader in(good.data(), size);
    Ref<SourceInfo> saved;
    ResultCode code = readSessionVolume(in, saved);
    if (succeeded(code)) code = restoreSession(in, analyser, m.context);
    EXPECT_TRUE(failed(code)) << size;
  }
}

// A real analysis of each fixture volume, through the scan controller: saving and loading gives
// the same folders, files and tree; every cut of the file fails to load.
class SessionFixture : public ::testing::TestWithParam<const char*> {
 protected:
  struct Window : HeadlessMainWindowSink {};
  struct Side {
    explicit Side() {
      shared.mainWindow = &window;
      shared.folders = &folders;
      shared.treeLock = &lock;
      shared.tree = &tree;
      shared.currentItem = &current;
      controller = std::make_unique<ScanController>(shared);
    }
    Bytes modelBytes() {
      ArchiveWriter out;
      {
        SharedTreeLock hold(lock);
        folders.save(out);
      }
      saveTreeRecords(out, tree);
      return out.take();
    }
    Window window;
    FolderMap folders;
    TreeLock lock{false};
    HeadlessTreeWindow tree;
    std::atomic<TreeItem> current{0};
    ScanSharedObjects shared;
    std::unique_ptr<ScanController> controller;
  };
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    setPrompter(&quiet_);
  }
  void TearDown() override { setPrompter(nullptr); }
  HeadlessPrompter quiet_{nullptr};
};

TEST_P(SessionFixture, SaveAndLoadRestoreTheAnalysis) {
  test::TempDir dir;
  const std::string image = test::unpackFixture(GetParam(), dir).string();
  const std::string session = (dir / "s.qst").string();
  Side analysed;
  ASSERT_TRUE(analysed.controller->startAnalysis(*makeRef<ImageInfo>(image, "fixture")));
  analysed.controller->waitForWorker();
  ASSERT_EQ(analysed.controller->lastResult(), rc::Ok);
  ASSERT_TRUE(analysed.controller->resultsUnsaved());
  ASSERT_EQ(saveSession(*analysed.controller, session), rc::Ok);
  EXPECT_FALSE(analysed.controller->resultsUnsaved());

  Side loaded;
  DeviceList devices;
  ASSERT_EQ(loadSession(*loaded.controller, devices, session), rc::Ok);
  EXPECT_FALSE(loaded.controller->resultsUnsaved());
  ASSERT_NE(loaded.controller->analyser(), nullptr);
  EXPECT_EQ(loaded.controller->analyser()->kind(), analysed.controller->analyser()->kind());
  EXPECT_EQ(loaded.modelBytes(), analysed.modelBytes());
  // The messages are handed out as a copy: keep it while looking into it.
  const auto messages = loaded.window.messages();
  ASSERT_FALSE(messages.empty());
  const auto* done = std::get_if<MsgAnalysisDone>(&messages.back().message);
  ASSERT_NE(done, nullptr);
  EXPECT_TRUE(done->deep);
  // Saving the loaded session writes the same file, but for the image's name, which the device
  // list gives.
  const std::string again = (dir / "again.qst").string();
  ASSERT_EQ(saveSession(*loaded.controller, again), rc::Ok);
  auto afterVolume = [](const Bytes& file) {
    ArchiveReader in(file);
    Ref<SourceInfo> saved;
    EXPECT_EQ(readSessionVolume(in, saved), rc::Ok);
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(in.position()), file.end());
  };
  EXPECT_EQ(afterVolume(test::readFile(again)), afterVolume(test::readFile(session)));

  // Cut at every record boundary and in between: a failure code each time, never a crash.
  const Bytes bytes = test::readFile(session);
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / 1500);
  Ref<SourceInfo> volume;
  {
    ArchiveReader in(bytes);
    ASSERT_EQ(readSessionVolume(in, volume), rc::Ok);
  }
  std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*volume, true, nullptr);
  ASSERT_NE(analyser, nullptr);
  for (std::size_t size = 0; size < bytes.size(); size += step) {
    Side cut;
    ArchiveReader in(bytes.data(), size);
    Ref<SourceInfo> saved;
    ResultCode code = readSessionVolume(in, saved);
    if (succeeded(code)) {
      AnalysisContext context(cut.folders, cut.tree, cut.lock);
      code = restoreSession(in, *analyser, context);
    }
    EXPECT_TRUE(failed(code)) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, SessionFixture, ::testing::Values("fat12-files", "ntfs-files"),
                         [](const auto& p) { return std::string(p.param).substr(0, 4); });

TEST(SessionFile, FailuresOfTheFileAndNothingToSave) {
  ASSERT_TRUE(resources().load());
  test::TempDir dir;
  HeadlessMainWindowSink window;
  FolderMap folders;
  TreeLock lock{false};
  HeadlessTreeWindow tree;
  ScanSharedObjects shared;
  shared.mainWindow = &window;
  shared.folders = &folders;
  shared.treeLock = &lock;
  shared.tree = &tree;
  ScanController controller(shared);
  DeviceList devices;
  const std::string path = (dir / "s.qst").string();
  EXPECT_EQ(saveSession(controller, path), rc::NoDescriptorTarget);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(loadSession(controller, devices, (dir / "none.qst").string()), kRegFileNotFound);
  test::writeFile(path, {0x2C, 0x01, 0, 0, 0x2C, 0x01, 0, 0});
  EXPECT_EQ(loadSession(controller, devices, path), rc::ArchiveFormat);
  ScanController windowless(ScanSharedObjects{});
  EXPECT_EQ(loadSession(windowless, devices, path), kSessionNoMainWindow);

  EXPECT_EQ(sessionFailureText(rc::UnsupportedVersion, true), "The file is not a session file, or it is damaged.");
  EXPECT_EQ(sessionFailureText(rc::ArchiveFormat, true), "The file is not a session file, or it is damaged.");
  EXPECT_EQ(sessionFailureText(kSessionTreeOrder, true), "The session cannot be loaded (error 0x85670D08).");
  EXPECT_EQ(sessionFailureText(rc::ArchiveFormat, false), "The session cannot be saved (error 0x85670D03).");
}

class SessionVolumeMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(resources().load());
    setPrompter(&quiet_);
    platform::VolumeEntry e;
    e.letter = 'E';
    e.devicePath = "/dev/sdz1";
    e.fsType = "ntfs";
    e.sizeBytes = 1 << 30;
    platform::setVolumesForTests(std::vector<platform::VolumeEntry>{e});
    devices_.Build();
  }
  void TearDown() override {
    platform::setVolumesForTests(std::nullopt);
    setPrompter(nullptr);
  }
  ResultCode match(const SourceInfo& saved) {
    found_ = nullptr;
    return matchSessionVolume(saved, devices_, found_);
  }
  HeadlessPrompter quiet_{nullptr};
  DeviceList devices_;
  Ref<SourceInfo> found_;
};

TEST_F(SessionVolumeMatch, ALetteredVolumeByItsLetterAndDevice) {
  EXPECT_EQ(match(VolumeInfo('E', "/dev/sdz1", false, 0)), rc::Ok);
  ASSERT_TRUE(found_);
  EXPECT_EQ(found_->DriveLetter(), 'E');
  EXPECT_EQ(match(VolumeInfo('E', "DATA (E:) NTFS 1.0 GB /dev/sdz1", false, 2)), rc::Ok);
  // E: stands for another device now, or is not there.
  EXPECT_EQ(match(VolumeInfo('E', "/dev/sdy1", false, 0)), kSessionVolumeAbsent);
  EXPECT_EQ(match(VolumeInfo('E', "DATA (E:) NTFS 1.0 GB /dev/sdz10", false, 0)), kSessionVolumeAbsent);
  EXPECT_EQ(match(VolumeInfo('F', "/dev/sdz1", false, 0)), kSessionVolumeAbsent);
  EXPECT_FALSE(found_);
}

TEST_F(SessionVolumeMatch, AnImageByItsPathAndAPartitionThroughItsDisk) {
  test::TempDir dir;
  const std::string image = test::unpackFixture("fat12-files", dir).string();
  EXPECT_EQ(match(ImageInfo(image, "fat")), rc::Ok);
  EXPECT_EQ(match(ImageInfo((dir / "gone.img").string(), "gone")), kSavedSourceUnopened);
  PartitionInfo partition;
  std::uint8_t boot[512] = {};
  ASSERT_TRUE(partition.Set(512, FsFat, 64, 2048, 1, boot, kEvidenceInTable, 12));
  partition.setDiskNumber(4000);
  EXPECT_EQ(match(partition), kSessionVolumeAbsent);
  EXPECT_EQ(match(DiskInfo(0, "disk")), rc::UnknownDescriptorKind);
}

}  // namespace
}  // namespace bravik
