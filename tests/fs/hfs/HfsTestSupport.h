#pragma once
// Helpers of the HFS tests: a fixture volume opened through the factory and analysed the way the
// program does it, and its listing as paths below the volume's root folder.
#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/HeadlessMainWindowSink.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/AnalysisContext.h"
#include "fs/TreeLock.h"
#include "fs/hfs/HfsAnalyzer.h"
#include "io/ImageInfo.h"
#include "services/OperationReport.h"
#include "tests/fs/fat/FatTestSupport.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {

class HfsVolume {
 public:
  // Opens `image`; analyser() is null when the factory refuses it or picks another analyser.
  explicit HfsVolume(const std::filesystem::path& image);

  HfsAnalyzer* analyser() const { return analyser_.get(); }
  ResultCode analyse() { return analyser_->analyse(context); }
  // Paths from the top-level items ("." and placeholders), "/"-joined: the volume's root folder
  // is "./NAME".
  std::map<std::string, ListedEntry> listing() const;
  // The listing below the root folder "./NAME/", with that prefix taken off.
  std::map<std::string, ListedEntry> rootListing() const;
  std::string content(const ListedEntry& entry) const;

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
  std::unique_ptr<HfsAnalyzer> analyser_;
};

}  // namespace bravik::test
