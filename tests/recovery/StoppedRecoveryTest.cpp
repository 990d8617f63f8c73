// A recovery job stopped in the middle of a file, whichever analyser writes it: the file counts
// as failed and nothing of it stays in the output.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/TextFormat.h"
#include "fs/AnalyzerFactory.h"
#include "io/ImageInfo.h"
#include "tests/recovery/RecoveryTree.h"
#include "tests/support/StoppingProgress.h"

namespace bravik::test {
namespace {

// One analyser's case: the label used in the test name, the fixture image to unpack, the folder
// path that itemAt walks, and the file in that folder to recover.
struct StopCase {
  const char* what;
  const char* fixture;
  std::vector<std::string> folder;  // below the root folder "."
  std::string file;  // empty: a file of sector runs added to the folder
};

// gtest calls this to print a parameter in failure messages, so only the case's label is printed
// instead of the struct's bytes.
void PrintTo(const StopCase& c, std::ostream* out) { *out << c.what; }

class StoppedRecovery : public RecoveryTree, public ::testing::WithParamInterface<StopCase> {
 protected:
  // The tree item of `path` below the root folder "."; 0 when missing.
  TreeItem itemAt(const std::vector<std::string>& path) const {
    // Looks among the root's children for the one whose text is "."; if there is none, item stays
    // 0.
    TreeItem item = tree.firstChild(kTreeRoot);
    while (item != 0 && tree.itemText(item) != ".") item = tree.nextSibling(item);
    // Each name goes one level down; once a level is missing, item becomes 0 and stays 0 for the
    // rest of the path.
    for (const std::string& name : path) {
      TreeItem child = item == 0 ? 0 : tree.firstChild(item);
      while (child != 0 && tree.itemText(child) != name) child = tree.nextSibling(child);
      item = child;
    }
    return item;
  }
};

// Builds the tree with the real analyser for the image, then recovers one file through a progress
// sink given the stop flag; the job must count that file as failed, leave the output folder empty
// and show a single report naming the file.
TEST_P(StoppedRecovery, TheFileCountsAsFailedAndLeavesNothing) {
  const StopCase& c = GetParam();
  const std::filesystem::path image = unpackFixture(c.fixture, temp);
  auto info = makeRef<ImageInfo>(image.string(), image.string());
  OperationReport analysisReport;
  std::unique_ptr<FsAnalyzer> analysis = createAnalyser(*info, true, &analysisReport);
  ASSERT_TRUE(analysis);
  std::atomic<TreeItem> current{0};
  AnalysisContext context(folders, tree, treeLock);
  context.currentItem = &current;
  context.report = &analysisReport;
  context.mainWindow = &window;
  ASSERT_EQ(analysis->analyse(context), rc::Ok);
  const TreeItem item = itemAt(c.folder);
  ASSERT_NE(item, 0);
  // The item's param holds the folder id that keys the folder map.
  Ref<FolderItem> folder = folders.find(static_cast<std::uint32_t>(tree.itemParam(item)));
  ASSERT_TRUE(folder);
  std::string name = c.file;
  std::uint32_t fileId = 0;
  // With no name given, a deleted file is added whose location is the sector run 100 through 399;
  // its size of 300 * 512 bytes matches 300 sectors of 512 bytes.
  if (name.empty()) {
    name = "carved.bin";
    fileId = 0x7FFFFFFF;
    auto runs = std::make_unique<RunList>();
    runs->add(100, 399);
    folder->addFile(fileId, DataLocation(std::move(runs)), name, 300 * 512, 0, 0, true);
  } else {
    // Otherwise the file must already be in the folder from the analysis, and its id is what the
    // job is told to recover.
    const auto file = std::find_if(folder->files().begin(), folder->files().end(),
                                   [&](const FileItem& f) { return f.name == name; });
    ASSERT_NE(file, folder->files().end());
    fileId = file->id;
  }

  StoppingProgress progress(stop);
  RecoveryShared s = shared();
  s.progress = &progress;
  // The job makes its own analyser over the same image info, and allFiles is set.
  RecoveryJob job(s, options(true), [info](OperationReport& report) {
    return createAnalyser(*info, true, &report);
  });
  job.selectListEntries(item, {{0, fileId, name}});
  EXPECT_EQ(job.run(), 1) << "one file failed";
  EXPECT_TRUE(stop.load());
  // outputTree is also empty when the output folder does not exist, so this holds whether the
  // folder was never made or was left empty.
  EXPECT_EQ(outputTree(), std::set<std::string>{});
  // Exactly one message box is shown, and it must contain resource text 61216 filled in with the
  // file's name.
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_NE(prompts.shown[0].find(formatText(resourceText(61216), {name})), std::string::npos)
      << prompts.shown[0];
}

INSTANTIATE_TEST_SUITE_P(
    Analysers, StoppedRecovery,
    ::testing::Values(StopCase{"Fat", "fat16-files", {}, "many.dat"},
                      StopCase{"Ntfs", "ntfs-files", {"Documents"}, "report.bin"},
                      StopCase{"RunList", "fat16-files", {}, ""}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
}  // namespace bravik::test
