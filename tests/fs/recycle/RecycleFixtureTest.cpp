// The recycle-bin fixture volumes (tools/make-recycle-fixtures) analysed as the program does it:
// the recycle-bin folder lists what the manifest says, under the former names, with the content
// of the entries in the bins.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/AnalyzerFactory.h"
#include "fs/TreeLock.h"
#include "io/ImageInfo.h"
#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RecycleManifest.h"

namespace bravik::test {
namespace {

// Hashes the bytes with MD5 through EVP_Digest. Each digest byte becomes two lowercase hex digits,
// high nibble first, so 16 bytes give 32 characters, the form compared with each manifest line's
// md5.
std::string md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    hex += "0123456789abcdef"[digest[i] >> 4];
    hex += "0123456789abcdef"[digest[i] & 15];
  }
  return hex;
}

// Keeps what `content` needs to reopen a listed file, plus whether the listing marked it deleted.
struct Listed {
  DataLocation location;
  std::uint64_t size = 0;
  bool deleted = false;
};

class RecycleVolume {
 public:
  // Loads resources once for the process and unpacks the fixture into `dir_`, which lives as long
  // as the volume. If no analyser fits the image, the constructor returns early and leaves the
  // context unwired, so tests check `analyser()` first.
  RecycleVolume(const std::string& fixture, bool searchRecords = true) {
    if (!resources().loaded()) resources().load();
    image_ = unpackFixture(fixture, dir_);
    info_ = makeRef<ImageInfo>(image_.string(), image_.string());
    analyser_ = createAnalyser(*info_, true, &report);
    if (!analyser_) return;
    AnalysisOptions options;
    options.searchRecycleRecords = searchRecords;
    analyser_->setOptions(options);
    context.cancel = &cancel;
    context.currentItem = &current;
    context.report = &report;
    context.mainWindow = &mainWindow;
  }

  // A pointer that does not own the analyser; it is null when the image was not recognised.
  FsAnalyzer* analyser() const { return analyser_.get(); }

  // Every file below the recycle-bin folder by its path there; a path listed twice counts in
  // `repeats`.
  std::map<std::string, Listed> binListing(int* repeats = nullptr) const {
    // Walks the tree depth-first with a stack, starting at the first item bound to the recycle-bin
    // folder. Each item's param is a folder id, looked up in `folders`.
    std::map<std::string, Listed> out;
    Ref<FolderItem> pseudo = folders.find(kRecycleFolderId);
    // An empty listing when the analysis built no recycle-bin folder or never put it in the tree.
    if (!pseudo || pseudo->boundItems().empty()) return out;
    std::vector<std::pair<TreeItem, std::string>> pending{{pseudo->boundItems().front(), ""}};
    while (!pending.empty()) {
      const auto [item, prefix] = pending.back();
      pending.pop_back();
      if (Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(item))))
        for (const FileItem& f : folder->files())
          if (!out.emplace(prefix + f.name, Listed{f.location, f.size, f.deleted != 0}).second && repeats)
            ++*repeats;
      // Children are pushed with their name and "/" added to the prefix, so a file two levels down
      // is keyed as "a/b/file".
      for (TreeItem c = tree.firstChild(item); c != 0; c = tree.nextSibling(c))
        pending.emplace_back(c, prefix + tree.itemText(c) + "/");
    }
    return out;
  }

  std::string content(const Listed& entry) const {
    // Opens the stream through the analyser with the listed location and size.
    std::unique_ptr<FileReader> reader = analyser_->openStream(entry.location, entry.size, {}, nullptr);
    if (!reader) return "<no reader>";
    std::string bytes(static_cast<std::size_t>(entry.size), '\0');
    // Reads the whole size in one call from offset 0, then trims to what was returned. A short
    // read gives a shorter string and so a different md5.
    bytes.resize(reader->read(0, static_cast<std::uint32_t>(entry.size), bytes.data()));
    return bytes;
  }

  bool reportHas(std::uint32_t textId, const std::string& path) const {
    // The fixed head is the format up to its first '%', or the whole format when there is none. A
    // match needs the path directly followed by that head on one line.
    const std::string format = resourceText(textId);
    const std::string head = format.substr(0, format.find('%'));
    for (const std::string& line : report.lines())
      if (line.find(path + head) != std::string::npos) return true;
    return false;
  }

  OperationReport report;
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  HeadlessMainWindowSink mainWindow;
  std::atomic<TreeItem> current{0};
  std::atomic<bool> cancel{false};
  // Declared after `folders`, `tree` and `lock`, so those are constructed before the context binds
  // to them. The constructor then wires the report, cancel flag, current item and main window.
  AnalysisContext context{folders, tree, lock};

 private:
  TempDir dir_;
  std::filesystem::path image_;
  Ref<ImageInfo> info_;
  std::unique_ptr<FsAnalyzer> analyser_;
};

// Checks the recycle-bin folder against the manifest; `searched`: the free clusters were searched
// for INFO2 records, so the "search" entries are there too.
void expectManifest(const RecycleVolume& volume, const std::string& fixture, bool searched) {
  // Counts paths that `binListing` met more than once; any repeat fails the check.
  int repeats = 0;
  const std::map<std::string, Listed> listing = volume.binListing(&repeats);
  EXPECT_EQ(repeats, 0) << "an entry listed twice";
  const std::vector<RecycleManifestLine> manifest = readRecycleManifest(fixture);
  ASSERT_FALSE(manifest.empty());
  for (const RecycleManifestLine& m : manifest) {
    SCOPED_TRACE(m.state + " " + m.path);
    const auto it = listing.find(m.path);
    // "absent" entries must never be listed, and "search" entries only when the record search ran.
    // Every other line must be listed, not deleted, and have the manifest's md5.
    if (m.state == "absent" || (m.state == "search" && !searched)) {
      EXPECT_EQ(it, listing.end());
      continue;
    }
    ASSERT_NE(it, listing.end());
    EXPECT_FALSE(it->second.deleted);
    EXPECT_EQ(md5Hex(volume.content(it->second)), m.md5);
  }
}

TEST(RecycleFixture, FatBinsListTheirEntriesUnderTheirFormerNames) {
  RecycleVolume volume("recycle-fat");
  ASSERT_NE(volume.analyser(), nullptr);
  ASSERT_EQ(volume.analyser()->analyse(volume.context), rc::Ok);
  // The FAT analysis searches free clusters itself.
  expectManifest(volume, "recycle-fat", true);
  EXPECT_TRUE(volume.reportHas(TextId::Info2RecordSize, "./RECYCLER/S-1-5-21-2003/INFO2"))
      << volume.report.text();
}

TEST(RecycleFixture, FatWithoutTheRecordSearchListsOnlyWhatTheIndexFilesHold) {
  RecycleVolume volume("recycle-fat", false);
  ASSERT_NE(volume.analyser(), nullptr);
  // Without the record search, the "search" lines of the manifest must be missing.
  ASSERT_EQ(volume.analyser()->analyse(volume.context), rc::Ok);
  expectManifest(volume, "recycle-fat", false);
}

TEST(RecycleFixture, NtfsBinsOfBothIndexVersionsAndTheRecordSearch) {
  RecycleVolume volume("recycle-ntfs");
  ASSERT_NE(volume.analyser(), nullptr);
  ASSERT_EQ(volume.analyser()->analyse(volume.context), rc::Ok);
  // The plain NTFS analysis does not search free clusters, so the first check expects no "search"
  // entries.
  expectManifest(volume, "recycle-ntfs", false);
  EXPECT_TRUE(volume.reportHas(TextId::RecycleIndexShort, "./$Recycle.Bin/S-1-5-21-1001/$ISHORT1.txt"))
      << volume.report.text();
  EXPECT_TRUE(volume.reportHas(TextId::RecycleNameBeyondFile, "./$Recycle.Bin/S-1-5-21-1001/$ILONG01.txt"))
      << volume.report.text();
  // The explicit deep analysis searches free clusters for INFO2 records; a second one finds the
  // same records again and lists nothing twice.
  for (int run = 0; run < 2; ++run) {
    // Each deep analysis runs the record search. The check after the second run also catches
    // entries listed twice, through `repeats`.
    ASSERT_EQ(volume.analyser()->deepAnalyse(false, volume.context), rc::Ok);
    expectManifest(volume, "recycle-ntfs", true);
  }
}

TEST(RecycleFixture, TheScanNeedsTheRecycleBinFolder) {
  RecycleVolume volume("recycle-fat");
  ASSERT_NE(volume.analyser(), nullptr);
  // Called before any analysis, so no recycle-bin folder exists yet and the scan returns
  // kNoRecycleFolder.
  EXPECT_EQ(volume.analyser()->scanRecycleBins(volume.context, 1), kNoRecycleFolder);
}

}  // namespace
}  // namespace bravik::test
