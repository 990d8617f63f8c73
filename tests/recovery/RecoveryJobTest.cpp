// The recovery job on a hand-built tree: which files and folders are written where, prompts,
// report lines, times and the stop request.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "base/TextFormat.h"
#include "tests/recovery/RecoveryTree.h"

namespace bravik::test {
namespace {

using Paths = std::set<std::string>;

class RecoveryJobTest : public RecoveryTree {
 protected:
  // root "." (live): live.txt, gone.txt (deleted)
  //   docs (live): keep.txt only               -> not created in deleted-only mode
  //   old (deleted folder), empty               -> created anyway
  //   mixed (live): del.txt (deleted)
  void SetUp() override {
    RecoveryTree::SetUp();
    // In `folder` and `file`, the third argument of `folder` and the fourth of `file` mark an
    // entry as deleted; the number passed to `file` is also what the stub analyser writes as its
    // content, as the checks for "2" and "4" show.
    root = folder(5, ".", false);
    file(*root, "live.txt", 1, false);
    file(*root, "gone.txt", 2, true, kTime);
    docs = folder(6, "docs", false, root.get());
    file(*docs, "keep.txt", 3, false);
    old = folder(7, "old", true, root.get());
    mixed = folder(8, "mixed", false, root.get());
    file(*mixed, "del.txt", 4, true);
  }
  // Returns the value of `run`, which the tests read as the count of files that failed: 0
  // normally, and 1 with one failing file or one over-long path.
  int runTree(RecoveryOptions o, std::vector<TreeItem> items) {
    auto j = job(o);
    j->selectTreeItems(std::move(items));
    return j->run();
  }
  // Joins every shown text, so one search finds a report line wherever it appears.
  std::string reportText() const {
    std::string all;
    for (const std::string& s : prompts.shown) all += s;
    return all;
  }

  // 2021-03-04 05:06:07.5 UTC.
  static constexpr std::uint64_t kTime = (1614834367ull + 11644473600ull) * 10000000ull + 5000000;
  Ref<FolderItem> root, docs, old, mixed;
};

TEST_F(RecoveryJobTest, DeletedOnlyWritesDeletedFilesAndFoldersFromTheRootIntoTheOutput) {
  EXPECT_EQ(runTree(options(), {itemOf(root)}), 0);
  // Live files are left out and so is docs, which holds only live files; old is written though
  // empty, and mixed is written for its deleted file.
  EXPECT_EQ(outputTree(), (Paths{"gone.txt", "old", "mixed", "mixed/del.txt"}));
  EXPECT_EQ(content(out() / "gone.txt"), "2");
  EXPECT_EQ(content(out() / "mixed/del.txt"), "4");
  EXPECT_FALSE(running.load());
  EXPECT_TRUE(prompts.shown.empty());  // no report without problems
  const auto messages = window.messages();
  ASSERT_GE(messages.size(), 3u);
  // The busy message comes first and the recovery status last.
  EXPECT_EQ(messages.front(), (WindowMessage{MsgBusy{true}, false}));
  EXPECT_EQ(messages.back(), (WindowMessage{MsgRecoveryStatus{}, false}));
}

TEST_F(RecoveryJobTest, AllFilesWritesEveryFileAndFolder) {
  // `options(true)` selects all files, so live entries are written as well.
  EXPECT_EQ(runTree(options(true), {itemOf(root)}), 0);
  EXPECT_EQ(outputTree(), (Paths{"live.txt", "gone.txt", "docs", "docs/keep.txt", "old", "mixed",
                                 "mixed/del.txt"}));
}

TEST_F(RecoveryJobTest, ASelectionWithALiveItemForcesAllFiles) {
  // Each case gives the selection, whether the source is a partition, and whether
  // `applyDeletedOnlyRule` must switch to all files.
  struct Case {
    std::vector<TreeItem> items;
    bool partition;
    bool allFiles;
  } cases[] = {
      {{itemOf(old)}, false, false},
      {{itemOf(old)}, true, true},
      {{itemOf(old), itemOf(docs)}, false, true},
  };
  for (const Case& c : cases) {
    auto j = job(options());
    j->selectTreeItems(c.items);
    EXPECT_EQ(j->applyDeletedOnlyRule(c.partition), c.allFiles);
  }
  auto j = job(options());
  // A list entry holds a folder item or 0, the file's position in that folder, and its name:
  // gone.txt is position 1 in root, live.txt position 0.
  j->selectListEntries(itemOf(root), {{0, 1, "gone.txt"}});
  EXPECT_FALSE(j->applyDeletedOnlyRule(false));
  j->selectListEntries(itemOf(root), {{0, 1, "gone.txt"}, {0, 0, "live.txt"}});
  EXPECT_TRUE(j->applyDeletedOnlyRule(false));
}

TEST_F(RecoveryJobTest, ListFormWritesChosenFilesWithTheFolderPathWhenRestoringStructure) {
  RecoveryOptions o = options();
  o.restoreStructure = true;
  auto j = job(o);
  // "renamed-since" claims position 0, where del.txt is, so its name does not match and the entry
  // is skipped.
  j->selectListEntries(itemOf(mixed), {{0, 0, "del.txt"}, {0, 0, "renamed-since"}});
  EXPECT_EQ(j->run(), 0);  // an entry whose name no longer matches is passed over
  EXPECT_EQ(outputTree(), (Paths{"mixed", "mixed/del.txt"}));

  auto flat = job(options());
  // A folder entry, with an empty name, recovers that folder with its deleted content.
  flat->selectListEntries(itemOf(root), {{0, 1, "gone.txt"}, {itemOf(mixed), 0, ""}});
  // Clears the first job's output, so the next check sees only the flat job's files.
  std::filesystem::remove_all(out());
  EXPECT_EQ(flat->run(), 0);
  EXPECT_EQ(outputTree(), (Paths{"gone.txt", "mixed", "mixed/del.txt"}));
}

TEST_F(RecoveryJobTest, TreeFormWithStructureRecreatesTheParentPath) {
  Ref<FolderItem> deep = folder(9, "deep", true, mixed.get());
  file(*deep, "x.bin", 9, true);
  RecoveryOptions o = options();
  o.restoreStructure = true;
  EXPECT_EQ(runTree(o, {itemOf(deep)}), 0);
  // deep alone is selected, yet with structure restored its parent mixed is recreated above it.
  EXPECT_EQ(outputTree(), (Paths{"mixed", "mixed/deep", "mixed/deep/x.bin"}));
}

TEST_F(RecoveryJobTest, WrittenFilesGetTheEntrysModificationTime) {
  EXPECT_EQ(runTree(options(), {itemOf(root)}), 0);
  struct stat info;
  ASSERT_EQ(::stat((out() / "gone.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mtim.tv_sec, 1614834367);
  EXPECT_EQ(info.st_mtim.tv_nsec, 500000000);
}

TEST_F(RecoveryJobTest, AFailedFileIsReportedAndTheJobGoesOn) {
  // File number 2 is gone.txt; its failure counts once in the result, and the other entries are
  // still written.
  analyser.failing = {2};
  EXPECT_EQ(runTree(options(), {itemOf(root)}), 1);
  EXPECT_EQ(outputTree(), (Paths{"old", "mixed", "mixed/del.txt"}));
  EXPECT_NE(reportText().find(formatText(resourceText(61216), {"gone.txt"})), std::string::npos);
}

TEST_F(RecoveryJobTest, PathsLongerThanTheWindowsLimitAreWritten) {
  // 40 folders of 20 bytes: a path of more than 800 bytes, far past 259 and within 4095.
  Ref<FolderItem> top = folder(20, ".", true);
  Ref<FolderItem> parent = top;
  std::string relative;
  for (std::uint32_t level = 0; level < 40; ++level) {
    // `100 + level` keeps three digits, so all 40 names have the same length.
    const std::string name = "level-" + std::to_string(100 + level) + "-abcdefghijk";
    parent = folder(30 + level, name, true, parent.get());
    relative += name + "/";
  }
  file(*parent, std::string(200, 'f') + ".dat", 7, true);
  EXPECT_EQ(runTree(options(), {itemOf(top)}), 0);
  const std::filesystem::path written = out() / relative / (std::string(200, 'f') + ".dat");
  // The 40 folder levels plus the 204-byte file name already pass 1000 bytes before the output
  // folder is added.
  ASSERT_GT(written.string().size(), 1000u);
  EXPECT_EQ(content(written), "7");
  EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(RecoveryJobTest, ANameLongerThanTheOutputAllowsIsShortenedKeepingItsExtension) {
  Ref<FolderItem> top = folder(20, ".", true);
  // 296 + 4 = 300 bytes; the cut to 255 keeps ".ext", leaving 251 'n's.
  const std::string longName = std::string(296, 'n') + ".ext";
  const std::string longFolder = std::string(300, 'd');
  file(*top, longName, 1, true);
  Ref<FolderItem> sub = folder(21, longFolder, true, top.get());
  file(*sub, "in.txt", 2, true);
  RecoveryOptions o = options();
  // With a replacement character set, names are shortened silently and the repair prompt is never
  // asked.
  o.replacement = '_';
  EXPECT_EQ(runTree(o, {itemOf(top)}), 0);
  EXPECT_TRUE(prompts.repairAsked.empty());
  const std::string shortName = std::string(251, 'n') + ".ext";
  const std::string shortFolder = std::string(255, 'd');
  EXPECT_EQ(outputTree(), (Paths{shortName, shortFolder, shortFolder + "/in.txt"}));
  EXPECT_EQ(content(out() / shortName), "1");
  // Each shortening is in the report, with the name found and the name written.
  EXPECT_NE(reportText().find(formatText(resourceText(61335), {longName, shortName})),
            std::string::npos);
  EXPECT_NE(reportText().find(formatText(resourceText(61335), {longFolder, shortFolder})),
            std::string::npos);
}

TEST_F(RecoveryJobTest, ALongNameIsOfferedToTheNameRepairPromptWhenTheJobAsks) {
  Ref<FolderItem> top = folder(20, ".", true);
  const std::string longName = std::string(300, 'n') + ".ext";
  file(*top, longName, 1, true);
  RecoveryOptions o = options();
  // With '?' as the replacement, the job asks the repair prompt instead.
  o.replacement = '?';
  // The answer is 284 bytes, so it is still cut, to 251 'u's plus ".txt".
  prompts.repairAnswers = {{NameRepairAnswer::Use, {std::string(280, 'u') + ".txt", false, '_'}}};
  EXPECT_EQ(runTree(o, {itemOf(top)}), 0);
  EXPECT_EQ(prompts.repairAsked, (std::vector<std::string>{longName}));
  // An answer that is still too long is cut as well.
  EXPECT_EQ(outputTree(), (Paths{std::string(251, 'u') + ".txt"}));
}

TEST_F(RecoveryJobTest, APathLongerThanTheOutputAllowsIsReportedAsFailed) {
  // 17 folders of 250 bytes pass PATH_MAX (4096) at the 17th.
  Ref<FolderItem> top = folder(20, ".", true);
  Ref<FolderItem> parent = top;
  for (std::uint32_t level = 0; level < 17; ++level) {
    // The ten-digit suffix gives every level 250 bytes, so 17 levels with separators exceed 4096.
    parent = folder(30 + level, std::string(240, 'a') + std::to_string(1000000000 + level), true,
                    parent.get());
  }
  file(*parent, "lost.txt", 3, true);
  EXPECT_EQ(runTree(options(), {itemOf(top)}), 1);
  // Only a prefix of the resource text is searched for.
  EXPECT_NE(reportText().find(resourceText(61334).substr(0, 20)), std::string::npos);
}

TEST_F(RecoveryJobTest, NameRepairChosenOnceAppliesToTheRestOfTheJob) {
  Ref<FolderItem> top = folder(20, ".", true);
  file(*top, "?ETTER.DOC", 1, true);
  Ref<FolderItem> lost = folder(21, "?OST", true, top.get());
  file(*lost, "?OO.TXT", 2, true);
  // The `true` makes the repair apply to the rest of the job with '-', so later names are repaired
  // without asking: "?OST" becomes "-OST".
  prompts.repairAnswers = {{NameRepairAnswer::Use, {"_ETTER.DOC", true, '-'}}};
  EXPECT_EQ(runTree(options(), {itemOf(top)}), 0);
  EXPECT_EQ(prompts.repairAsked, (std::vector<std::string>{"?ETTER.DOC"}));
  EXPECT_EQ(outputTree(), (Paths{"_ETTER.DOC", "-OST", "-OST/-OO.TXT"}));
}

TEST_F(RecoveryJobTest, NameRepairSkipAndStop) {
  Ref<FolderItem> top = folder(20, ".", true);
  file(*top, "?A", 1, true);
  file(*top, "b", 2, true);
  file(*top, "?C", 3, true);
  file(*top, "d", 4, true);
  // Skip passes over "?A"; Stop at "?C" ends the job, so "d" is never written.
  prompts.repairAnswers = {{NameRepairAnswer::Skip, {}}, {NameRepairAnswer::Stop, {}}};
  EXPECT_EQ(runTree(options(), {itemOf(top)}), 0);
  EXPECT_EQ(outputTree(), (Paths{"b"}));
  EXPECT_TRUE(prompts.shown.empty());  // skips and stops are no failures
}

TEST_F(RecoveryJobTest, ClashesFollowThePolicy) {
  std::filesystem::create_directories(out() / "mixed");
  writeFile(out() / "gone.txt", {'o', 'l', 'd'});
  writeFile(out() / "mixed/del.txt", {'o', 'l', 'd'});
  RecoveryOptions o = options();
  // RenameAll keeps the existing files and writes the new ones under the lowest free copy number.
  o.conflictMode = NameConflictPolicy::Mode::RenameAll;
  EXPECT_EQ(runTree(o, {itemOf(root)}), 0);
  EXPECT_EQ(content(out() / "gone.txt"), "old");
  EXPECT_EQ(content(out() / "gone[Copy 001].txt"), "2");
  EXPECT_EQ(content(out() / "mixed/del[Copy 001].txt"), "4");

  // The default policy asks at the first clash; OverwriteAll then covers the second clash without
  // a second question.
  prompts.existsAnswers = {FileExistsAnswer::OverwriteAll};
  EXPECT_EQ(runTree(options(), {itemOf(root)}), 0);
  EXPECT_EQ(prompts.existsAsked.size(), 1u);
  EXPECT_EQ(content(out() / "gone.txt"), "2");
  EXPECT_EQ(content(out() / "mixed/del.txt"), "4");
}

TEST_F(RecoveryJobTest, StopFlagEndsTheJobAfterTheCurrentFile) {
  // The analyser raises the stop flag after its first write; the folders after gone.txt are not
  // created either.
  analyser.stopAfterWrite = &stop;
  EXPECT_EQ(runTree(options(), {itemOf(root)}), 0);
  EXPECT_EQ(analyser.written.size(), 1u);
  EXPECT_EQ(outputTree(), (Paths{"gone.txt"}));
}

TEST_F(RecoveryJobTest, NoAnalyserWritesNothing) {
  auto j = std::make_unique<RecoveryJob>(
      shared(), options(), [](OperationReport&) { return std::unique_ptr<FsAnalyzer>(); });
  j->selectTreeItems({itemOf(root)});
  EXPECT_EQ(j->run(), 0);
  EXPECT_FALSE(j->began());
  EXPECT_FALSE(std::filesystem::exists(out()));
}

TEST_F(RecoveryJobTest, AnOutputFolderThatCannotBeCreatedEndsTheJob) {
  writeFile(temp / "file", {});
  RecoveryOptions o = options();
  // A folder cannot be made below a regular file, so creating the output fails before anything is
  // written.
  o.outputFolder = (temp / "file" / "out").string();
  auto j = job(o);
  j->selectTreeItems({itemOf(root)});
  EXPECT_EQ(j->run(), 0);
  EXPECT_FALSE(j->began());
  EXPECT_TRUE(analyser.written.empty());
  ASSERT_EQ(prompts.shown.size(), 1u);  // the system's reason, in a message box
}

}  // namespace
}  // namespace bravik::test
