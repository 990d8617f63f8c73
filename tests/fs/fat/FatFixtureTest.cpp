// The fixture volumes (tools/make-fixtures) analysed, read and recovered against the md5 sums
// of what was written to them.
#include <gtest/gtest.h>

#include "fs/AnalyzerFactory.h"
#include "fs/fat/FatDirEntry.h"
#include "tests/fs/fat/FatTestSupport.h"
#include "tests/support/NamingSignatureLibrary.h"

namespace bravik::test {
namespace {

// Deleted entries may have lost the first character of a name (a short name keeps "?" or the
// first letter of its long name in its place): compared with every component's first
// character left out.
std::string looseKey(const std::string& path) {
  std::string out;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::size_t skip = start;
    if (skip < end) {
      ++skip;
      while (skip < end && (static_cast<unsigned char>(path[skip]) & 0xC0) == 0x80) ++skip;
    }
    out += "?" + path.substr(skip, end - skip) + "/";
    start = end + 1;
  }
  return out;
}

class FatFixture : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    image_ = unpackFixture(GetParam(), dir_);
    ASSERT_FALSE(image_.empty());
    volume_ = std::make_unique<AnalysedVolume>(image_);
    ASSERT_NE(volume_->analyser(), nullptr);
    ASSERT_EQ(volume_->analyse(), rc::Ok);
    listing_ = volume_->listing();
    for (const auto& [path, entry] : listing_)
      if (entry.deleted) deletedByKey_.emplace(looseKey(path), entry);
  }

  TempDir dir_;
  std::filesystem::path image_;
  std::unique_ptr<AnalysedVolume> volume_;
  std::map<std::string, ListedEntry> listing_;
  std::map<std::string, ListedEntry> deletedByKey_;
};

TEST_P(FatFixture, ListsAndReadsWhatWasWritten) {
  int checked = 0;
  for (const ManifestEntry& m : readManifest(GetParam())) {
    SCOPED_TRACE(m.path);
    if (m.state == "live") {
      auto it = listing_.find(m.path);
      ASSERT_NE(it, listing_.end());
      EXPECT_FALSE(it->second.deleted);
      EXPECT_EQ(md5Hex(volume_->content(it->second)), m.md5);
      ++checked;
    } else if (m.state == "deleted" && m.path != "High/cleared.dat") {
      auto it = deletedByKey_.find(looseKey(m.path));
      ASSERT_NE(it, deletedByKey_.end());
      EXPECT_EQ(md5Hex(volume_->content(it->second)), m.md5);
      ++checked;
    } else if (m.state == "lost") {
      // Listed under the lost folder named after its cluster, as deleted entries.
      const std::string tail = m.path.substr(m.path.find('/'));
      bool found = false;
      for (const auto& [path, entry] : listing_)
        if (path.rfind("$$folder_", 0) == 0 && path.size() > tail.size() &&
            path.compare(path.size() - tail.size(), tail.size(), tail) == 0) {
          found = true;
          EXPECT_TRUE(entry.deleted);
          EXPECT_EQ(md5Hex(volume_->content(entry)), m.md5);
        }
      EXPECT_TRUE(found);
    }
  }
  EXPECT_GT(checked, 20);
}

TEST_P(FatFixture, ModelAroundTheListing) {
  // The root folder "." is folder 1; the recycle-bin folder follows it; ids are unique.
  const TreeItem root = volume_->tree.firstChild(kTreeRoot);
  EXPECT_EQ(volume_->tree.itemText(root), ".");
  EXPECT_EQ(volume_->tree.itemParam(root), 1);
  EXPECT_TRUE(volume_->tree.isExpanded(root));
  const TreeItem recycle = volume_->tree.nextSibling(root);
  EXPECT_EQ(static_cast<std::uint32_t>(volume_->tree.itemParam(recycle)), kRecycleFolderId);
  EXPECT_TRUE(volume_->folders.find(kRecycleFolderId));
  // Without the signature library the analysis says so once, as a warning.
  EXPECT_EQ(volume_->report.problemCount(), 1);
  EXPECT_NE(volume_->report.text().find("signature"), std::string::npos) << volume_->report.text();
  // A freshly made volume is consistent, and its root lists more than one entry.
  EXPECT_EQ(volume_->analyser()->checkVolume(), volume_->analyser()->geometry().fatBits == 12 ? 0x10u : 0u);
  EXPECT_EQ(volume_->analyser()->totalSectors(), std::filesystem::file_size(image_) / 512);
}

TEST_P(FatFixture, RecoversLiveAndDeletedFiles) {
  for (const char* path : {"many.dat", "Frag/fragmented.txt", "Trash/deleted with a long name.txt",
                           "Frag/frag-deleted.txt", "empty.dat"}) {
    SCOPED_TRACE(path);
    auto it = listing_.find(path);
    ASSERT_NE(it, listing_.end());
    const auto out = dir_ / "recovered.bin";
    ASSERT_TRUE(volume_->analyser()->recoverFile(it->second.location, it->second.size, out.string(),
                                                 false, nullptr, &volume_->report));
    const std::vector<std::uint8_t> bytes = readFile(out);
    const std::string got(bytes.begin(), bytes.end());
    EXPECT_EQ(got, volume_->content(it->second));
    EXPECT_EQ(got.size(), it->second.size);
    // A deleted file whose clusters are free, walked through one allocated group: a fair chance.
    EXPECT_EQ(volume_->analyser()->chance(it->second.location, it->second.size, nullptr), ChanceFair);
  }
  // The output cannot be created: the report names the path.
  const ListedEntry& any = listing_.at("many.dat");
  const std::string bad = (dir_ / "missing" / "x.bin").string();
  EXPECT_FALSE(volume_->analyser()->recoverFile(any.location, any.size, bad, false, nullptr, &volume_->report));
  EXPECT_NE(volume_->report.text().find(bad), std::string::npos);
}

TEST_P(FatFixture, StateRoundTrip) {
  NamingSignatureLibrary library;
  RunList runs;
  runs.add(40, 47);
  for (std::int32_t type : {NamingSignatureLibrary::kJpeg, NamingSignatureLibrary::kGif})
    ASSERT_EQ(volume_->analyser()->foundByType()->addFoundFile(library, type, runs, 4096, volume_->context, kTreeLast), rc::Ok);
  ArchiveWriter out;
  ASSERT_EQ(volume_->analyser()->saveState(out), rc::Ok);
  const std::vector<std::uint8_t> saved = out.take();
  AnalysedVolume other(image_);
  ArchiveWriter folders;  // a session restores the folders before the analyser's state
  volume_->folders.save(folders);
  ArchiveReader folderRecord(folders.bytes());
  ASSERT_EQ(other.folders.load(folderRecord), rc::Ok);
  ArchiveReader in(saved.data(), saved.size());
  ASSERT_EQ(other.analyser()->loadState(in, other.context), rc::Ok);
  ArchiveWriter again;
  other.analyser()->saveState(again);
  EXPECT_EQ(again.take(), saved);
  ASSERT_EQ(other.analyser()->foundByType()->addFoundFile(library, NamingSignatureLibrary::kJpeg, runs, 4096, other.context, kTreeLast), rc::Ok);
  const FileItem& next = other.folders.find(FoundByTypeCollection::groupFolderMapId(NamingSignatureLibrary::kImages))->files().back();
  EXPECT_EQ(next.name, "ImageJPEG_0003.jpg");
  EXPECT_EQ(next.id, 2u);

  std::vector<std::uint8_t> wrong = saved;
  wrong[0] = 0x2D;  // version 301
  ArchiveReader badVersion(wrong.data(), wrong.size());
  EXPECT_EQ(other.analyser()->loadState(badVersion, other.context), rc::UnsupportedVersion);
  wrong = saved;
  wrong[4] = 2;  // the state of another file system
  ArchiveReader badKind(wrong.data(), wrong.size());
  EXPECT_EQ(other.analyser()->loadState(badKind, other.context), kWrongStateKind);
  ArchiveReader cut(saved.data(), saved.size() - 1);
  EXPECT_NE(other.analyser()->loadState(cut, other.context), rc::Ok);
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatFixture,
                         ::testing::Values("fat12-files", "fat16-files", "fat32-files"),
                         [](const auto& p) { return std::string(p.param).substr(0, 5); });

TEST(FatVolumes, Fat32SpecialCases) {
  TempDir dir;
  AnalysedVolume volume(unpackFixture("fat32-files", dir));
  ASSERT_NE(volume.analyser(), nullptr);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  const auto listing = volume.listing();
  // A file above cluster 0xFFFF.
  EXPECT_GT(listing.at("High/above.txt").location.value(), 0xFFFF);
  // A subdirectory entry that points two levels up is listed but not walked again.
  const ListedEntry& back = listing.at("Loop/inner/deeper/back.txt");
  EXPECT_TRUE(back.folder);
  for (const auto& [path, entry] : listing)
    EXPECT_NE(path.rfind("Loop/inner/deeper/back.txt/", 0), 0u) << path;
  // The lost folder is a top-level "$$folder_<cluster>" holding its subfolder.
  bool lost = false;
  for (const auto& [path, entry] : listing)
    if (path.rfind("$$folder_", 0) == 0 && path.find("/SUB/INNER.TXT") != std::string::npos) lost = true;
  EXPECT_TRUE(lost);
}

TEST(FatVolumes, HighWordOfADeletedFat32FileComesFromTheSignatures) {
  TempDir dir;
  const auto image = unpackFixture("fat32-files", dir);
  std::string written;
  for (const ManifestEntry& m : readManifest("fat32-files"))
    if (m.path == "High/cleared.dat") written = m.md5;
  ASSERT_FALSE(written.empty());
  auto find = [](const std::map<std::string, ListedEntry>& listing) {
    for (const auto& [path, entry] : listing)
      if (path.rfind("High/", 0) == 0 && path.find("LEARED.DAT") != std::string::npos) return entry;
    for (const auto& [path, entry] : listing)
      if (path.rfind("High/", 0) == 0 && path.find("leared.dat") != std::string::npos) return entry;
    return ListedEntry{};
  };
  {
    // Without signatures the cleared high word stays cleared: the data read is another's.
    AnalysedVolume volume(image);
    ASSERT_EQ(volume.analyse(), rc::Ok);
    const ListedEntry cleared = find(volume.listing());
    ASSERT_TRUE(cleared.deleted);
    EXPECT_LE(cleared.location.value(), 0xFFFF);
    EXPECT_NE(md5Hex(volume.content(cleared, "cleared.dat")), written);
    EXPECT_EQ(volume.analyser()->deepAnalyse(false, volume.context), rc::Ok);
    EXPECT_EQ(volume.report.problemCount(), 2);  // the analysis and the deep analysis warn
  }
  FakeSignatureSearch library;
  AnalysedVolume volume(image);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  EXPECT_EQ(volume.report.problemCount(), 0);
  const ListedEntry cleared = find(volume.listing());
  const std::uint32_t low = static_cast<std::uint32_t>(cleared.location.value());
  const DataLocation resolved = volume.analyser()->resolveHighWord(cleared.location, cleared.size, "cleared.dat");
  EXPECT_EQ(resolved.kind(), AnalyserLocation1);
  EXPECT_EQ(resolved.value(), low + 0x10000);
  EXPECT_EQ(md5Hex(volume.content(cleared, "cleared.dat")), written);
  // No check for the extension, or the setting off: the location stays as it is.
  EXPECT_EQ(volume.analyser()->resolveHighWord(cleared.location, cleared.size, "cleared.txt").kind(), AnalyserLocation0);
  AnalysisOptions noFileType;
  noFileType.useFileType = false;
  volume.analyser()->setOptions(noFileType);
  EXPECT_EQ(volume.analyser()->resolveHighWord(cleared.location, cleared.size, "cleared.dat").kind(), AnalyserLocation0);
  // The deep analysis examines first the clusters whose start the scan recognised (the
  // cleared file's, at its real place), then the clusters the scan did not reach (none). FAT
  // marks sectors, so each cluster is examined under its first sector.
  EXPECT_EQ(volume.analyser()->deepAnalyse(false, volume.context), rc::Ok);
  const auto sector = static_cast<std::uint32_t>(volume.analyser()->geometry().sectorOf(low + 0x10000));
  EXPECT_EQ(library.examined, std::vector<std::uint32_t>{sector});
}

}  // namespace
}  // namespace bravik::test
