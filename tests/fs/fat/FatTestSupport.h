#pragma once
// Helpers of the FAT tests: a fixture volume opened and analysed the way the program does it,
// its listing as paths, the fixtures' manifests, and a signature library that knows one type.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "services/OperationReport.h"
#include "fs/AnalysisContext.h"
#include "fs/TreeLock.h"
#include "fs/fat/FatAnalyzer.h"
#include "io/ImageInfo.h"
#include "fs/SignatureSearch.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {

// One listed file or folder; paths are "/"-joined from the top-level item's children (files of
// the root folder have no folder part; lost folders start with their "$$folder_N" item).
struct ListedEntry {
  std::string path;
  bool folder = false;
  bool deleted = false;
  std::uint64_t size = 0;
  DataLocation location;
};

// Loads the resource library, so that report lines carry their texts.
bool loadTexts();

// A volume image analysed by the analyser the factory picks for it.
class AnalysedVolume {
 public:
  // Opens `image` (a file of 512-byte sectors). analyser() is null when the factory refuses it.
  explicit AnalysedVolume(const std::filesystem::path& image);
  ~AnalysedVolume();

  FatAnalyzer* analyser() const { return analyser_.get(); }
  ResultCode analyse();
  // The listing, by path (a path found twice keeps the first).
  std::map<std::string, ListedEntry> listing() const;
  // A file's whole content read through openStream (named `name` for the high-word search).
  std::string content(const ListedEntry& entry, const std::string& name = {}) const;

  OperationReport report;
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  HeadlessMainWindowSink mainWindow;
  std::atomic<TreeItem> current{0};
  std::atomic<bool> cancel{false};
  AnalysisContext context{folders, tree, lock};

 private:
  Ref<ImageInfo> info_;
  std::unique_ptr<FatAnalyzer> analyser_;
};

// A manifest line: the md5 of what was written, its state (live, deleted, overwritten, lost,
// looped) and its path.
struct ManifestEntry {
  std::string md5;
  std::string state;
  std::string path;
};
std::vector<ManifestEntry> readManifest(const std::string& fixture);

std::string md5Hex(const std::string& bytes);

// A signature library with one type (id 7) whose check accepts bytes starting with
// "BRAVIKSIG", for files with the extension "dat". Installed for the lifetime of the object.
class FakeSignatureSearch : public SignatureSearch {
 public:
  FakeSignatureSearch();
  ~FakeSignatureSearch() override;
  bool isBound() const override { return true; }
  bool buildSearchChecks(const std::vector<std::uint32_t>& excluded, CheckList& checks) const override;
  bool buildChecksForExtension(const std::string& extension, CheckList& checks) const override;
  const char* typeName(std::int32_t) const override { return nullptr; }
  std::int64_t folderOf(std::int32_t) const override { return -1; }
  const char* folderName(std::uint32_t) const override { return nullptr; }
  std::unique_ptr<ClusterSearch> beginSearch(FsAnalyzer&, AnalysisContext&, TreeItem) const override;

  // The mark keys of the clusters the deep analysis handed to the search, in order.
  mutable std::vector<std::uint32_t> examined;
};

}  // namespace bravik::test
