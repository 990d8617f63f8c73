#include "ui/CMainFrame.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <map>
#include <thread>
#include <iostream>
#include <filesystem>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/Startup.h"
#include "ui/BusyStatusBar.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CommandIds.h"
#include "ui/DriveDialog.h"
#include "ui/RecoverDialog.h"
#include "ui/WindowGeometry.h"
#include "fs/AnalyzerFactory.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "tests/support/StubAnalyzer.h"
#include "tests/support/Fixtures.h"
#include "tests/ui/MainWindowTestSupport.h"

namespace bravik::test {
namespace {

// A main window over a fresh settings folder, with the bundled sample disk to open.
class MainFrameTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    sample_ = unpackSample();
    ASSERT_TRUE(std::filesystem::exists(sample_));
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    for (const std::string& text : prompter_.shown) std::cout << "message: " << text << "\n";
  }

  // Opens the sample and waits until its analysis (and any deep analysis) has ended.
  void analyseSample(ui::CMainFrame& frame) {
    analyse(frame, sample_);
    EXPECT_FALSE(frame.controller().workerRunning());
  }

  // Selects the deleted files of the sample's "Metafiles" folder in the file list.
  static void selectDeletedMetafiles(ui::CMainFrame& frame) {
    frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), "Metafiles")));
    QAbstractItemModel* rows = frame.list().model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
    // The deleted rows: those with a recovery chance.
    for (int row = 0; row < rows->rowCount(); ++row) {
      if (!rows->index(row, 3).data().toString().isEmpty())
        frame.list().selectionModel()->select(rows->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  std::filesystem::path sample_;
};

TEST_F(MainFrameTest, AnalysesTheSampleAndListsItsDeletedFilesWithChances) {
  ui::CMainFrame frame(app_);
  analyseSample(frame);
  ASSERT_NE(findTreeItem(frame.tree(), "test"), nullptr);
  // The sample's deleted entries are the stale copies of metafiles the record search finds.
  QTreeWidgetItem* folder = findTreeItem(frame.tree(), "Metafiles");
  ASSERT_NE(folder, nullptr);
  frame.tree().selectItem(ui::treeItemOf(folder));
  QAbstractItemModel* rows = frame.list().model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
  std::map<QString, QString> chances;
  std::map<QString, QString> sizes;
  for (int row = 0; row < rows->rowCount(); ++row) {
    const QString name = rows->index(row, 0).data().toString();
    if (const QString chance = rows->index(row, 3).data().toString(); !chance.isEmpty()) chances[name] = chance;
    sizes[name] = rows->index(row, 1).data().toString();
  }
  EXPECT_EQ(chances["$MFT"], "Poor");
  EXPECT_EQ(chances["$Volume"], "Good");
  EXPECT_EQ(sizes["$MFT"], "0.25MB");
  EXPECT_EQ(sizes["$AttrDef"], "2.50KB");
  EXPECT_FALSE(frame.status().busy());
  // The start bound the signature library, so the deep analysis that followed searched by
  // content and had nothing to report.
  EXPECT_TRUE(prompter_.reports.empty()) << prompter_.reports.front();

  if (const char* shot = std::getenv("BRAVIK_SCREENSHOT")) {
    frame.resize(1100, 640);
    QTest::qWait(300);
    frame.grab().save(QString::fromUtf8(shot));
  }
}

TEST_F(MainFrameTest, RecoversTheSelectedFilesAndRenamesOnASecondRun) {
  ui::CMainFrame frame(app_);
  analyseSample(frame);
  selectDeletedMetafiles(frame);
  ASSERT_EQ(frame.list().selectedEntries().size(), 4u);

  const auto out = dir_ / "recovered";
  for (int run = 0; run < 2; ++run) {
    acceptRecoverDialog(out, false);
    emit frame.list().recoverRequested();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.controller().recoveryRunning().load(); }, 60000));
  }
  EXPECT_EQ(std::filesystem::file_size(out / "$MFT"), 262144u);
  EXPECT_EQ(std::filesystem::file_size(out / "$MFTMirr"), 4096u);
  EXPECT_TRUE(std::filesystem::exists(out / "$Volume"));
  // The second run met the files of the first: the prompt's "rename all" gave copies.
  EXPECT_EQ(prompter_.existing.size(), 1u);
  EXPECT_EQ(std::filesystem::file_size(out / "$MFT[Copy 001]"), 262144u);
  EXPECT_TRUE(std::filesystem::exists(out / "$Volume[Copy 001]"));
  EXPECT_FALSE(frame.status().busy());
}

// A FAT volume whose deleted pictures and documents the deep analysis, which follows the plain
// one by itself on a volume of few folders, finds by their content: the found-by-type folder
// and its groups appear in the tree, a group lists its files under their generated names, and
// the folder recovers from the tree like any other.
TEST_F(MainFrameTest, TheDeepAnalysisFilesFilesFoundByTypeInTheTreeAndTheirFolderRecovers) {
  sample_ = unpackFixture("carve-fat", dir_);
  ASSERT_FALSE(sample_.empty());
  ui::CMainFrame frame(app_);
  analyseSample(frame);
  QTreeWidgetItem* found = findTreeItem(frame.tree(), QString::fromStdString(resourceText(TextId::FoundByType)));
  ASSERT_NE(found, nullptr);
  // A top-level item after the root folder's, with a group per kind of file found.
  EXPECT_EQ(found->parent(), nullptr);
  EXPECT_GT(frame.tree().indexOfTopLevelItem(found), 0);
  std::vector<QString> groups;
  for (int i = 0; i < found->childCount(); ++i) groups.push_back(found->child(i)->text(0));
  EXPECT_THAT(groups, ::testing::IsSupersetOf({QString("Images"), QString("Archives")}));
  EXPECT_TRUE(frame.action(ui::CmdGoToLostFiles)->isEnabled());

  frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), "Images")));
  QAbstractItemModel* rows = frame.list().model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
  std::map<QString, QString> sizes;
  for (int row = 0; row < rows->rowCount(); ++row)
    sizes[rows->index(row, 0).data().toString()] = rows->index(row, 1).data().toString();
  EXPECT_EQ(sizes, (std::map<QString, QString>{{"ImageJPEG_0001.jpg", "1.07KB"}, {"ImageGIF_0002.gif", "12.11KB"}}));

  // Recovered from the tree: the folder with its groups and their files.
  frame.tree().selectItem(ui::treeItemOf(found));
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  frame.tree().setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdRecover)->isEnabled(); }, 5000));
  const auto out = dir_ / "recovered";
  acceptRecoverDialog(out, false);
  frame.runCommand(ui::CmdRecover);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.controller().recoveryRunning().load(); }, 60000));
  std::map<std::string, std::uintmax_t> written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    if (entry.is_regular_file()) written[entry.path().filename().string()] = entry.file_size();
  EXPECT_EQ(written["ImageJPEG_0001.jpg"], 1096u);
  EXPECT_EQ(written["AdobePDF_0001.pdf"], 2358u);
  const auto gif = dir_ / "animated.gif";
  ASSERT_TRUE(gunzipTo(dataDir() / "signatures" / "image-gif-animated.gz", gif));
  std::filesystem::path recoveredGif;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    if (entry.path().filename() == "ImageGIF_0002.gif") recoveredGif = entry.path();
  EXPECT_EQ(readFile(recoveredGif), readFile(gif));
}

// An analyser that adds a folder every few milliseconds until it is asked to stop.
std::unique_ptr<FsAnalyzer> endlessAnalyser() {
  auto stub = std::make_unique<StubAnalyzer>(FsNtfs);
  stub->deepPossible = false;
  stub->analysis = [](AnalysisContext& context, bool) {
    for (std::uint32_t id = 100; !context.cancelled() && id < 100000; ++id) {
      context.folders.insert(id, makeRef<FolderItem>(id));
      context.tree.insertItem(kTreeRoot, kTreeSort, "folder " + std::to_string(id), ImageFolder,
                               ImageFolder, id);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return rc::Ok;
  };
  return stub;
}

TEST_F(MainFrameTest, TheTreeFillsWhileTheWorkerRunsClosingWaitsAndStopEndsIt) {
  registerAnalyser(FsNtfs, endlessAnalyser);
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  bool ended = false;
  QObject::connect(&frame, &ui::CMainFrame::analysisEnded, [&ended] { ended = true; });
  frame.setStartupImage(sample_.string());
  frame.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.tree().topLevelItemCount() >= 5; }, 20000));
  EXPECT_TRUE(frame.controller().workerRunning());
  EXPECT_TRUE(frame.status().busy());
  EXPECT_FALSE(frame.close());
  ASSERT_FALSE(prompter_.shown.empty());
  EXPECT_EQ(prompter_.shown.back(), resourceText(61234));

  frame.runCommand(ui::CmdStop);
  EXPECT_FALSE(frame.controller().workerRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
  EXPECT_FALSE(frame.status().busy());
  // The view shows every folder the worker added, in order.
  QTest::qWait(100);
  EXPECT_EQ(static_cast<std::size_t>(frame.tree().topLevelItemCount()), frame.folders().count());
  for (int i = 1; i < frame.tree().topLevelItemCount(); ++i)
    EXPECT_LT(frame.tree().topLevelItem(i - 1)->text(0), frame.tree().topLevelItem(i)->text(0));
}

// An analyser whose recovery of a file lasts until `release` is set.
class HeldRecoveryAnalyzer : public StubAnalyzer {
 public:
  HeldRecoveryAnalyzer(std::atomic<bool>& writing, std::atomic<bool>& release)
      : StubAnalyzer(FsNtfs), writing_(writing), release_(release) {}
  bool recoverFile(const DataLocation&, std::uint64_t, const std::string&, bool, RecoveryControl*,
                   OperationReport*) override {
    writing_ = true;
    for (int i = 0; i < 20000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
  }

 private:
  std::atomic<bool>& writing_;
  std::atomic<bool>& release_;
};

TEST_F(MainFrameTest, ClosingIsRefusedWhileARecoveryRunsAndWaitsForAStoppedOneToEnd) {
  std::atomic<bool> writing{false};
  std::atomic<bool> release{false};
  ui::CMainFrame frame(app_);
  analyseSample(frame);
  selectDeletedMetafiles(frame);
  registerAnalyser(FsNtfs, [&] { return std::make_unique<HeldRecoveryAnalyzer>(writing, release); });
  acceptRecoverDialog(dir_ / "recovered", false);
  emit frame.list().recoverRequested();
  ASSERT_TRUE(QTest::qWaitFor([&] { return writing.load(); }, 20000));

  prompter_.shown.clear();
  EXPECT_FALSE(frame.close());
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown.back(), resourceText(61234));
  EXPECT_TRUE(frame.controller().recoveryRunning().load());

  // Asked to stop, the recovery still finishes the file it writes: the window may close, and
  // does so once the recovery has ended.
  frame.controller().recoveryStop() = true;
  QTimer::singleShot(300, [&release] { release = true; });
  EXPECT_TRUE(frame.close());
  EXPECT_TRUE(release.load());
  EXPECT_FALSE(frame.controller().recoveryRunning().load());
}

// With the save-session question switched off, leaving the results of an analysis asks nothing:
// another drive can be chosen and the window closes. (The question's answers are tested below.)
TEST_F(MainFrameTest, AfterAnAnalysisAnotherDriveCanBeChosenAndTheWindowCloses) {
  for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel}) {
    SCOPED_TRACE(static_cast<int>(answer));
    prompter_.yesNoCancel = answer;
    ui::CMainFrame frame(app_);
    analyseSample(frame);
    ASSERT_TRUE(frame.controller().resultsUnsaved());
    // The command is offered once the window has seen the analysis end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdSelectDrive)->isEnabled(); }, 5000));
    bool driveDialogShown = false;
    QTimer::singleShot(0, [&driveDialogShown] {
      auto* dialog = qobject_cast<ui::DriveDialog*>(QApplication::activeModalWidget());
      driveDialogShown = dialog != nullptr;
      if (dialog) dialog->reject();
    });
    frame.runCommand(ui::CmdSelectDrive);
    QApplication::processEvents();
    EXPECT_TRUE(driveDialogShown);
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.isVisible());
  }
}

// Accepts the session file dialog, when it opens, with `path`.
void acceptSessionDialogWith(const std::filesystem::path& path) {
  QTimer::singleShot(0, [path] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(path.string()));
    static_cast<QDialog*>(dialog)->accept();
  });
}

// Closing the window after an analysis offers to save the session: Yes saves it (through the
// save dialog) and closes, No closes without saving, Cancel keeps the window open.
TEST_F(MainFrameTest, ClosingAfterAnAnalysisSavesClosesOrStaysByTheAnswer) {
  app_.settings.setBShowAskSaveRecoverySession(true);
  for (PromptAnswer answer : {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel}) {
    SCOPED_TRACE(static_cast<int>(answer));
    prompter_.yesNoCancel = answer;
    prompter_.shown.clear();
    const std::filesystem::path session = dir_ / ("closing-" + std::to_string(static_cast<int>(answer)) + ".qst");
    ui::CMainFrame frame(app_);
    analyseSample(frame);
    ASSERT_TRUE(frame.controller().resultsUnsaved());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdSaveSession)->isEnabled(); }, 5000));
    if (answer == PromptAnswer::Yes) acceptSessionDialogWith(session);
    const bool closed = frame.close();
    ASSERT_FALSE(prompter_.shown.empty());
    EXPECT_EQ(closed, answer != PromptAnswer::Cancel);
    EXPECT_EQ(frame.isVisible(), answer == PromptAnswer::Cancel);
    EXPECT_EQ(std::filesystem::exists(session), answer == PromptAnswer::Yes);
    EXPECT_EQ(frame.controller().resultsUnsaved(), answer == PromptAnswer::Cancel);
    if (answer == PromptAnswer::Cancel) {
      prompter_.yesNoCancel = PromptAnswer::No;
      EXPECT_TRUE(frame.close());
    }
  }
}

// The save and load commands: a session saved from one window loads into another, under the wait
// dialog, with the same folder tree and the same volume on show.
TEST_F(MainFrameTest, ASessionSavedInOneWindowLoadsInAnother) {
  const std::filesystem::path session = dir_ / "sample.qst";
  std::vector<QString> names;
  {
    ui::CMainFrame frame(app_);
    analyseSample(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdSaveSession)->isEnabled(); }, 5000));
    acceptSessionDialogWith(session);
    frame.runCommand(ui::CmdSaveSession);
    ASSERT_TRUE(std::filesystem::exists(session));
    EXPECT_FALSE(frame.controller().resultsUnsaved());
    for (QTreeWidgetItemIterator it(&frame.tree()); *it; ++it) names.push_back((*it)->text(0));
    EXPECT_TRUE(frame.close());
  }
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  prompter_.shown.clear();
  // The drive-selection dialog that a start without an image opens is turned down.
  bool driveDialogSeen = false;
  QTimer dismiss;
  QObject::connect(&dismiss, &QTimer::timeout, [&driveDialogSeen] {
    if (auto* dialog = qobject_cast<ui::DriveDialog*>(QApplication::activeModalWidget())) {
      driveDialogSeen = true;
      dialog->reject();
    }
  });
  dismiss.start(20);
  frame.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return driveDialogSeen; }, 5000));
  dismiss.stop();
  EXPECT_FALSE(frame.action(ui::CmdSaveSession)->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdLoadSession)->isEnabled(); }, 5000));
  // The wait dialog is up while the session loads; it cannot be closed by the user.
  bool waitShown = false;
  QTimer::singleShot(0, [session, &waitShown] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString(session.string()));
    static_cast<QDialog*>(dialog)->accept();
    QTimer::singleShot(0, [&waitShown] {
      QWidget* wait = QApplication::activeModalWidget();
      waitShown = wait && wait->objectName() == "waitDialog";
      if (wait) wait->close();
    });
  });
  frame.runCommand(ui::CmdLoadSession);
  EXPECT_TRUE(prompter_.shown.empty()) << prompter_.shown.front();
  std::vector<QString> loaded;
  for (QTreeWidgetItemIterator it(&frame.tree()); *it; ++it) loaded.push_back((*it)->text(0));
  EXPECT_EQ(loaded, names);
  ASSERT_NE(frame.volume(), nullptr);
  EXPECT_FALSE(frame.controller().resultsUnsaved());
  EXPECT_TRUE(frame.action(ui::CmdSaveSession)->isEnabled());
  EXPECT_TRUE(waitShown);
}

TEST(WindowGeometry, FirstStartSizesComeFromTheScreen) {
  EXPECT_EQ(ui::defaultWindowRect({1024, 768}), QRect(128, 128, 768, 512));
  EXPECT_EQ(ui::defaultWindowRect({800, 600}), QRect(30, 30, 740, 540));
  EXPECT_EQ(ui::defaultWindowRect({}), QRect(60, 60, 640, 400));
}

}  // namespace
}  // namespace bravik::test
