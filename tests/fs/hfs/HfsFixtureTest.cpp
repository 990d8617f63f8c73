// The HFS fixture volumes (tools/make-hfs-fixtures) listed, read and recovered against the md5
// sums of what was written to them.
#include <gtest/gtest.h>

#include <cstring>

#include "fs/RecoveryChance.h"
#include "tests/fs/hfs/HfsTestSupport.h"
#include "tests/support/NamingSignatureLibrary.h"

namespace bravik::test {
namespace {

class HfsPlusFixture : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    image_ = unpackFixture(GetParam(), dir_);
    ASSERT_FALSE(image_.empty());
    volume_ = std::make_unique<HfsVolume>(image_);
    ASSERT_NE(volume_->analyser(), nullptr) << volume_->report.text();
    ASSERT_EQ(volume_->analyse(), rc::Ok) << volume_->report.text();
    listing_ = volume_->rootListing();
  }

  const ListedEntry& at(const std::string& path) {
    auto it = listing_.find(path);
    EXPECT_NE(it, listing_.end()) << path;
    static const ListedEntry none;
    return it == listing_.end() ? none : it->second;
  }

  TempDir dir_;
  std::filesystem::path image_;
  std::unique_ptr<HfsVolume> volume_;
  std::map<std::string, ListedEntry> listing_;
};

TEST_P(HfsPlusFixture, ListsAndReadsWhatWasWritten) {
  // Live files (the fragmented one through 8 extents of its record and two overflow records)
  // and the files of the stale catalog node, as deleted entries.
  for (const ManifestEntry& m : readManifest("hfsplus-files")) {
    SCOPED_TRACE(m.path);
    const ListedEntry& e = at(m.path);
    EXPECT_EQ(e.deleted, m.state == "deleted");
    EXPECT_EQ(md5Hex(volume_->content(e)), m.md5);
  }
  EXPECT_TRUE(at("OldFolder").folder);
  EXPECT_TRUE(at("OldFolder").deleted);
  EXPECT_FALSE(at("Docs/Sub/Deeper").deleted);
  // The stale copy of readme.txt's record is not listed beside the live one.
  Ref<FolderItem> root = volume_->folders.find(2);
  ASSERT_TRUE(root);
  int readmes = 0;
  for (const FileItem& f : root->files()) readmes += f.name == "readme.txt";
  EXPECT_EQ(readmes, 1);
  for (const auto& [path, e] : volume_->listing()) EXPECT_EQ(path.find("$$folder_"), std::string::npos) << path;
}

TEST_P(HfsPlusFixture, ModelAndVolumeFacts) {
  const TreeItem dot = volume_->tree.firstChild(kTreeRoot);
  EXPECT_EQ(volume_->tree.itemText(dot), ".");
  EXPECT_EQ(volume_->tree.itemParam(dot), 1);
  EXPECT_TRUE(volume_->tree.isExpanded(dot));
  const TreeItem root = volume_->tree.firstChild(dot);
  EXPECT_EQ(volume_->tree.itemText(root), "BRAVIK-HFSP");
  EXPECT_EQ(volume_->tree.itemParam(root), 2);
  HfsAnalyzer& a = *volume_->analyser();
  EXPECT_EQ(a.variant(), 2);
  EXPECT_EQ(a.header().hfsx, std::string(GetParam()) == "hfsx-files");
  EXPECT_EQ(a.kind(), FsHfs);
  EXPECT_EQ(a.bootSectorIndex(), 2u);
  EXPECT_EQ(a.checkVolume(), 256u);
  EXPECT_EQ(a.totalSectors(), std::filesystem::file_size(image_) / 512);
  EXPECT_EQ(volume_->report.problemCount(), 0) << volume_->report.text();
  // Every live file with data marks its first block (and nothing else does); dates are the
  // fixture's clock.
  EXPECT_FALSE(a.clusterMarks()->test(a.header().catalog.extents.extents[0].start));
  Ref<FolderItem> folder = volume_->folders.find(2);
  ASSERT_TRUE(folder);
  for (const FileItem& f : folder->files()) {
    if (f.name != "readme.txt") continue;
    EXPECT_EQ(f.modification, (1704067200ull + 11644473600ull) * 10000000ull);
    EXPECT_EQ(f.size, 28u);
  }
}

TEST_P(HfsPlusFixture, RecoversAndEstimates) {
  HfsAnalyzer& a = *volume_->analyser();
  for (const char* path : {"Docs/Sub/fragmented.bin", "gone.jpg", "empty.txt", "OldFolder/old.txt"}) {
    SCOPED_TRACE(path);
    const ListedEntry& e = at(path);
    const auto out = dir_ / "recovered.bin";
    ASSERT_TRUE(a.recoverFile(e.location, e.size, out.string(), false, nullptr, &volume_->report))
        << volume_->report.text();
    const std::vector<std::uint8_t> bytes = readFile(out);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), volume_->content(e));
    EXPECT_EQ(bytes.size(), e.size);
    // Stale records whose blocks are free have a good chance; live files get no estimate.
    EXPECT_EQ(a.chance(e.location, e.size, nullptr), e.deleted ? ChanceGood : ChanceNone);
  }
  EXPECT_EQ(a.chance(DataLocation(), 0, nullptr), ChanceFair);
  RunList runs;
  runs.add(8, 9);
  EXPECT_EQ(a.chance(DataLocation(std::make_unique<RunList>(runs)), 1024, nullptr), ChanceFair);
  // Not a record's offset: nothing to read or write.
  const DataLocation bogus(AnalyserLocation3, 12345);
  EXPECT_EQ(a.openStream(bogus, 10, {}, nullptr), nullptr);
  EXPECT_FALSE(a.recoverFile(bogus, 10, (dir_ / "bogus.bin").string(), false, nullptr, nullptr));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "bogus.bin"));
}

TEST_P(HfsPlusFixture, DeepAnalysisSearchesFreeBlocksNotMarked) {
  HfsAnalyzer& a = *volume_->analyser();
  {
    // Without the library the deep analysis only says so.
    OperationReport report;
    volume_->context.report = &report;
    EXPECT_EQ(a.deepAnalyse(false, volume_->context), rc::Ok);
    EXPECT_EQ(report.problemCount(), 1);
    volume_->context.report = &volume_->report;
  }
  FakeSignatureSearch library;
  ASSERT_EQ(a.deepAnalyse(false, volume_->context), rc::Ok);
  // The two blocks of the deleted files are the volume's only free ones.
  std::vector<std::uint32_t> expected;
  for (std::uint32_t b = 1; b < a.header().totalBlocks; ++b)
    if (a.blockFree(b) && !a.clusterMarks()->test(b)) expected.push_back(b);
  EXPECT_EQ(expected.size(), 2u) << ::testing::PrintToString(expected);
  EXPECT_EQ(library.examined, expected);
}

TEST_P(HfsPlusFixture, StateRoundTrip) {
  NamingSignatureLibrary library;
  RunList runs;
  runs.add(40, 43);
  ASSERT_EQ(volume_->analyser()->foundByType()->addFoundFile(library, NamingSignatureLibrary::kJpeg, runs, 2048, volume_->context, kTreeLast), rc::Ok);
  ArchiveWriter out;
  ASSERT_EQ(volume_->analyser()->saveState(out), rc::Ok);
  const std::vector<std::uint8_t> saved = out.take();
  ASSERT_GE(saved.size(), 12u);
  EXPECT_EQ(saved[0], 0x2E);  // 302
  EXPECT_EQ(saved[4], 3);
  HfsVolume other(image_);
  ArchiveWriter folders;
  volume_->folders.save(folders);
  ArchiveReader folderRecord(folders.bytes());
  ASSERT_EQ(other.folders.load(folderRecord), rc::Ok);
  ArchiveReader in(saved.data(), saved.size());
  ASSERT_EQ(other.analyser()->loadState(in, other.context), rc::Ok);
  ArchiveWriter again;
  other.analyser()->saveState(again);
  EXPECT_EQ(again.take(), saved);

  std::vector<std::uint8_t> wrong = saved;
  wrong[0] = 0x2D;
  ArchiveReader badVersion(wrong.data(), wrong.size());
  EXPECT_EQ(other.analyser()->loadState(badVersion, other.context), rc::UnsupportedVersion);
  wrong = saved;
  wrong[4] = 2;
  ArchiveReader badKind(wrong.data(), wrong.size());
  EXPECT_EQ(other.analyser()->loadState(badKind, other.context), kWrongStateKind);
  ArchiveReader cut(saved.data(), saved.size() - 1);
  EXPECT_NE(other.analyser()->loadState(cut, other.context), rc::Ok);
}

INSTANTIATE_TEST_SUITE_P(Volumes, HfsPlusFixture, ::testing::Values("hfsplus-files", "hfsx-files"),
                         [](const auto& p) { return std::string(p.param).substr(0, std::strlen(p.param) - 6); });

TEST(HfsClassicFixture, ListsReadsAndSearchesFreeBlocks) {
  TempDir dir;
  const auto image = unpackFixture("hfs-files", dir);
  HfsVolume volume(image);
  ASSERT_NE(volume.analyser(), nullptr) << volume.report.text();
  ASSERT_EQ(volume.analyse(), rc::Ok) << volume.report.text();
  const auto listing = volume.rootListing();
  HfsAnalyzer& a = *volume.analyser();
  EXPECT_EQ(a.variant(), 1);
  EXPECT_EQ(a.checkVolume(), 256u);
  EXPECT_EQ(a.totalSectors(), 1598u);
  std::string jpeg;
  for (const ManifestEntry& m : readManifest("hfs-files")) {
    SCOPED_TRACE(m.path);
    auto it = listing.find(m.path);
    if (m.path == "photo.jpg") jpeg = m.md5;
    if (m.path == "Docs/Sub/old.txt") {
      // hdel took its record out of a node that stays in use: nothing is left to list.
      EXPECT_EQ(it, listing.end());
      continue;
    }
    ASSERT_NE(it, listing.end());
    // Deleting photo.jpg emptied its node, which hdel freed as it was: the stale record lists it.
    EXPECT_EQ(it->second.deleted, m.state == "deleted");
    EXPECT_EQ(md5Hex(volume.content(it->second)), m.md5);
  }
  // The search is given the free blocks, from block 0, and one of them starts the deleted JPEG.
  FakeSignatureSearch library;
  ASSERT_EQ(a.deepAnalyse(false, volume.context), rc::Ok);
  ASSERT_FALSE(library.examined.empty());
  bool found = false;
  std::vector<std::uint8_t> block(a.header().blockSize);
  for (std::uint32_t b : library.examined) {
    EXPECT_TRUE(a.blockFree(b));
    ResultCode error = 0;
    ASSERT_EQ(a.ReadSectors(a.header().sectorOfBlock(b), block.data(), block.size(), error,
                            a.header().sectorsPerBlock, false),
              a.header().sectorsPerBlock);
    found = found || (block[0] == 0xFF && block[1] == 0xD8 && block[2] == 0xFF);
  }
  EXPECT_TRUE(found);
  EXPECT_FALSE(jpeg.empty());
}

}  // namespace
}  // namespace bravik::test
