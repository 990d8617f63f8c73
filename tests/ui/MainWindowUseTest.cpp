// The main window as a user meets it: where recovered files land, what the save-session question
// leaves alone, whole-disk images, and the window's own layout from one start to the next.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <atomic>
#include <cstdlib>

#include "app/Startup.h"
#include "fs/AnalyzerFactory.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "app/settings/WindowPlacementRecord.h"
#include "platform/DiskNamespace.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/StubAnalyzer.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/BusyStatusBar.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/HintPanel.h"
#include "ui/DriveDialog.h"
#include "ui/RecoverDialog.h"

namespace bravik::test {
namespace {

// The save-session question is cancelled and a file that exists is overwritten, unless a test
// says otherwise.
class MainWindowUseTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    prompter_.yesNoCancel = PromptAnswer::Cancel;
    prompter_.fileExistsAnswer = FileExistsAnswer::OverwriteAll;
    setPrompter(&prompter_);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    platform::detachAllDiskImages();
  }

  static void waitForRecovery(ui::CMainFrame& frame) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.controller().recoveryRunning().load(); }, 60000));
  }
};

// "Restore folder structure" writes a file to its folder path once below the output folder,
// whether the file was chosen in the list or its folder in the tree.
TEST_F(MainWindowUseTest, TheFolderStructureIsWrittenOnceForListAndTreeSelections) {
  const auto image = unpackFixture("fat16-files", dir_);
  ASSERT_FALSE(image.empty());
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  analyse(frame, image);
  QTreeWidgetItem* sub = findTreeItem(frame.tree(), "Sub");
  ASSERT_NE(sub, nullptr);

  frame.tree().selectItem(ui::treeItemOf(sub));
  QAbstractItemModel* rows = frame.list().model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
  // Its one file, deep.txt.
  frame.list().selectAll();
  ASSERT_EQ(frame.list().selectedEntries().size(), 1u);
  const auto fromList = dir_ / "from-list";
  acceptRecoverDialog(fromList, true);
  emit frame.list().recoverRequested();
  // The job may not have started when the dialog returns: wait for its file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_regular_file(fromList / "Docs" / "Sub" / "deep.txt"); }, 30000));
  waitForRecovery(frame);
  EXPECT_FALSE(std::filesystem::exists(fromList / "Docs" / "Sub" / "Docs"));

  const auto fromTree = dir_ / "from-tree";
  frame.list().clearSelection();
  frame.tree().setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdRecover)->isEnabled(); }, 5000));
  acceptRecoverDialog(fromTree, true);
  frame.runCommand(ui::CmdRecover);
  // The job may not have started when the dialog returns: wait for its file.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_regular_file(fromTree / "Docs" / "Sub" / "deep.txt"); }, 30000));
  waitForRecovery(frame);
  EXPECT_FALSE(std::filesystem::exists(fromTree / "Docs" / "Sub" / "Docs"));
}

// Analyse, Open Disk Image (through openVolume) and Select Drive ask before they change anything:
// Cancel keeps the tree, the list and the volume on show, and the question names the volume
// that is on show while it is asked.
TEST_F(MainWindowUseTest, CancellingTheSaveQuestionKeepsTheResultsAndTheVolume) {
  const auto image = unpackFixture("fat16-files", dir_);
  const auto other = dir_ / "other.raw";
  ASSERT_TRUE(gunzipTo(samplesDir() / "windows-ntfs" / "ntfs-lastaccess.raw.gz", other));
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  analyse(frame, image);
  frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), "Docs")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.list().model()->rowCount() > 0; }, 5000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdSelectDrive)->isEnabled(); }, 5000));
  app_.settings.setBShowAskSaveRecoverySession(true);
  const int folders = frame.tree().topLevelItemCount();
  const int rows = frame.list().model()->rowCount();
  SourceInfo* const shown = frame.volume();
  bool volumeKeptWhileAsked = true;
  prompter_.asked = [&] { volumeKeptWhileAsked = volumeKeptWhileAsked && frame.volume() == shown; };

  struct Step {
    const char* what;
    std::function<void()> run;
  } steps[] = {
      {"analyse", [&] { frame.runCommand(ui::CmdAnalyse); }},
      {"open an image", [&] { frame.openVolume(makeRef<ImageInfo>(other.string(), other.string())); }},
      {"select drive", [&] { frame.runCommand(ui::CmdSelectDrive); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    prompter_.shown.clear();
    step.run();
    ASSERT_EQ(prompter_.shown.size(), 1u);
    EXPECT_NE(prompter_.shown.front().find(shown->DisplayName()), std::string::npos) << prompter_.shown.front();
    EXPECT_FALSE(frame.controller().workerRunning());
    EXPECT_EQ(frame.volume(), shown);
    EXPECT_EQ(frame.tree().topLevelItemCount(), folders);
    EXPECT_EQ(frame.list().model()->rowCount(), rows);
    EXPECT_TRUE(frame.controller().resultsUnsaved());
  }
  EXPECT_TRUE(volumeKeptWhileAsked);
  prompter_.yesNoCancel = PromptAnswer::No;
  EXPECT_TRUE(frame.close());
}

// A whole-disk image of several partitions is not opened at its first partition: the drive
// dialog lists every partition of its table, whatever file system, and the one picked is analysed.
TEST_F(MainWindowUseTest, AWholeDiskImageLetsTheUserPickItsPartition) {
  const auto image = unpackFixture("mbr-primaries", dir_);
  ASSERT_FALSE(image.empty());
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  QStringList listed;
  QTimer pick;
  QObject::connect(&pick, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<ui::DriveDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    pick.stop();
    auto* tree = dialog->findChild<QTreeWidget*>("1124");
    QTreeWidgetItem* ntfs = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
      if (!(*it)->parent() || !(*it)->parent()->text(0).contains(QString::fromStdString(image.string()))) continue;
      listed << (*it)->text(0);
      if ((*it)->text(0).contains("NTFS")) ntfs = *it;
    }
    if (ntfs) tree->setCurrentItem(ntfs);
    // tools/screenshot takes the README's picture of the dialog here.
    if (const char* shot = std::getenv("BRAVIK_DRIVE_SCREENSHOT")) {
      dialog->resize(560, 420);
      QTest::qWait(300);
      dialog->grab().save(QString::fromUtf8(shot));
    }
    dialog->findChild<QPushButton*>("1")->click();
  });
  pick.start(20);
  analyse(frame, image);
  ASSERT_GE(listed.size(), 3) << listed.join("; ").toStdString();
  EXPECT_TRUE(listed.filter("FAT").size() >= 2 && listed.filter("NTFS").size() == 1) << listed.join("; ").toStdString();
  ASSERT_NE(frame.volume(), nullptr);
  EXPECT_EQ(frame.volume()->Kind(), SourceKind::Partition);
  EXPECT_EQ(frame.volume()->FileSystemHint(), static_cast<std::uint32_t>(FsNtfs));
}

// The folder tree's width is what the user left, from one start to the next, also when the
// window opens maximised (it was scaled with the window before, start after start).
TEST_F(MainWindowUseTest, ReopeningMaximisedKeepsTheFolderTreeWidth) {
  WindowPlacementRecord placement;
  placement.length = WindowPlacementRecord::kSize;
  placement.showCmd = 3;
  placement.left = 40;
  placement.top = 40;
  placement.right = 440;
  placement.bottom = 340;
  app_.guiState.setCpdWP(placement);
  app_.guiState.setDwSplitterWidth(150);
  for (int start = 0; start < 3; ++start) {
    SCOPED_TRACE(start);
    ui::CMainFrame frame(app_);
    setPrompter(&prompter_);
    // The drive dialog of the start is turned down.
    QTimer dismiss;
    QObject::connect(&dismiss, &QTimer::timeout, [] {
      if (auto* dialog = qobject_cast<ui::DriveDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    dismiss.start(20);
    frame.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized(); }, 5000));
    QTest::qWait(100);
    auto* splitter = frame.findChild<QSplitter*>("mainSplitter");
    ASSERT_NE(splitter, nullptr);
    EXPECT_GT(frame.width(), 400);
    EXPECT_EQ(splitter->sizes().front(), 150);
    ASSERT_TRUE(frame.close());
    EXPECT_EQ(app_.guiState.dwSplitterWidth(), 150u);
    EXPECT_EQ(app_.guiState.cpdWP().showCmd, 3u);
  }
}

// A source that cannot be opened is named in the message; a recovery whose output folder cannot
// be created names that folder, does not end as "Recovery finished." and leaves the default
// output folder as it was.
TEST_F(MainWindowUseTest, FailuresNameWhatFailedAndAFailedRecoveryIsNotFinished) {
  const auto image = unpackFixture("fat16-files", dir_);
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  analyse(frame, image);
  const std::string missing = (dir_ / "no-such.img").string();
  prompter_.shown.clear();
  frame.openVolume(makeRef<ImageInfo>(missing, missing));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_NE(prompter_.shown.front().find(missing), std::string::npos) << prompter_.shown.front();

  app_.settings.setStrRecoverOutputFolder("/kept/");
  const auto blocker = dir_ / "a-file";
  std::ofstream(blocker) << "not a folder";
  const auto out = blocker / "out";
  frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), "Sub")));
  frame.tree().setFocus();
  prompter_.shown.clear();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdRecover)->isEnabled(); }, 5000));
  acceptRecoverDialog(out, true);
  frame.runCommand(ui::CmdRecover);
  waitForRecovery(frame);
  QApplication::processEvents();
  ASSERT_FALSE(prompter_.shown.empty());
  EXPECT_NE(prompter_.shown.back().find(blocker.string()), std::string::npos) << prompter_.shown.back();
  EXPECT_NE(frame.status().text().toStdString(), resourceText(TextId::RecoveryFinished));
  EXPECT_EQ(app_.settings.strRecoverOutputFolder(), "/kept/");

  // A recovery that writes its files stores its folder as the next default.
  const auto good = dir_ / "good";
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdRecover)->isEnabled(); }, 5000));
  acceptRecoverDialog(good, true);
  frame.runCommand(ui::CmdRecover);
  waitForRecovery(frame);
  QApplication::processEvents();
  EXPECT_EQ(frame.status().text().toStdString(), resourceText(TextId::RecoveryFinished));
  EXPECT_EQ(app_.settings.strRecoverOutputFolder(), good.string() + "/");
}

// Recover follows the selection: with folders chosen in the tree it is offered whichever pane
// (or none) has the focus.
TEST_F(MainWindowUseTest, RecoverIsOfferedByTheSelectionNotByTheFocus) {
  const auto image = unpackFixture("fat16-files", dir_);
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  analyse(frame, image);
  frame.tree().selectItem(ui::treeItemOf(findTreeItem(frame.tree(), "Inner")));
  frame.list().clearSelection();
  frame.activateWindow();
  frame.list().setFocus();
  frame.runCommand(ui::CmdFocusList);
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdRecover)->isEnabled(); }, 2000));
  // Run from the toolbar with the list focused but empty, it takes the tree's folder.
  const auto out = dir_ / "out";
  acceptRecoverDialog(out, true);
  frame.runCommand(ui::CmdRecover);
  waitForRecovery(frame);
  EXPECT_TRUE(std::filesystem::is_directory(out / "OldDir" / "Inner"));
}

// While an analysis runs the status bar shows the share done and the time left beside its text,
// and each bar says what it measures.
TEST_F(MainWindowUseTest, TheStatusBarShowsTheShareDoneAndTheTimeLeft) {
  std::atomic<bool> release{false};
  registerAnalyser(FsNtfs, [&release] {
    auto stub = std::make_unique<StubAnalyzer>(FsNtfs);
    stub->deepPossible = false;
    stub->analysis = [&release](AnalysisContext& context, bool) {
      context.progress->setRange(100);
      for (std::uint32_t step = 1; step <= 40; ++step) {
        context.progress->setPosition(step);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      for (int i = 0; i < 20000 && !release && !context.cancelled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return rc::Ok;
    };
    return std::unique_ptr<FsAnalyzer>(std::move(stub));
  });
  const auto sample = dir_ / "ntfs.raw";
  ASSERT_TRUE(gunzipTo(samplesDir() / "windows-ntfs" / "ntfs-lastaccess.raw.gz", sample));
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  frame.setStartupImage(sample.string());
  frame.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.status().progressText().startsWith("40%"); }, 20000))
      << frame.status().progressText().toStdString();
  EXPECT_TRUE(frame.status().progressText().contains("left"));
  EXPECT_FALSE(frame.status().bar(0)->toolTip().isEmpty());
  EXPECT_FALSE(frame.status().bar(1)->toolTip().isEmpty());
  EXPECT_NE(frame.status().bar(0)->toolTip(), frame.status().bar(1)->toolTip());
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.controller().workerRunning(); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !frame.status().busy(); }, 5000));
  EXPECT_TRUE(frame.status().progressText().isEmpty());
}

// Once the deep analysis has run (here by itself, after an analysis of few folders), the hint
// panel no longer offers it.
TEST_F(MainWindowUseTest, TheDeepAnalysisHintGoesOnceItHasRun) {
  const auto image = unpackFixture("fat16-files", dir_);
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  analyse(frame, image);
  const bool lostFiles = frame.action(ui::CmdGoToLostFiles)->isEnabled();
  EXPECT_EQ(frame.hints().linkCount(), lostFiles ? 1 : 0);
}

// Without a program for web links or mail, Web Page and Support Mail say so, with the address.
TEST_F(MainWindowUseTest, WebPageAndSupportMailSayWhenNoProgramTakesThem) {
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  const auto empty = dir_ / "no-programs";
  std::filesystem::create_directories(empty);
  setenv("PATH", empty.c_str(), 1);
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  prompter_.shown.clear();
  frame.runCommand(ui::CmdWebPage);
  frame.runCommand(ui::CmdSupportMail);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(prompter_.shown.size(), 2u);
  EXPECT_NE(prompter_.shown[0].find(resourceText(TextId::WebAddress)), std::string::npos) << prompter_.shown[0];
  EXPECT_NE(prompter_.shown[1].find("@"), std::string::npos) << prompter_.shown[1];
}

// Dialogs open centred on the main window, maximised or not.
TEST_F(MainWindowUseTest, DialogsOpenCentredOnTheWindow) {
  ui::CMainFrame frame(app_);
  setPrompter(&prompter_);
  QTimer dismissDrives;
  QObject::connect(&dismissDrives, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<ui::DriveDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  dismissDrives.start(20);
  frame.show();
  frame.setGeometry(20, 30, 500, 400);
  QTest::qWait(100);
  dismissDrives.stop();
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised);
    if (maximised) {
      frame.showMaximized();
      ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isMaximized(); }, 5000));
      QTest::qWait(100);
    }
    QPoint offset(1000, 1000);
    QTimer::singleShot(50, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      if (!dialog) return;
      offset = dialog->frameGeometry().center() - frame.frameGeometry().center();
      dialog->close();
    });
    frame.runCommand(ui::CmdOptions);
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
  }
}

// An analysis of a cut image says why its results may fall short: finished, the image is
// shorter than its volume; stopped, the analysis stopped because of it.
TEST_F(MainWindowUseTest, ACutImageSaysItIsShorterThanItsVolume) {
  const auto whole = unpackFixture("ntfs-files", dir_);
  ASSERT_FALSE(whole.empty());
  const struct {
    std::uintmax_t size;
    std::uint32_t says;
  } cases[] = {{9000000, TextId::SourceShorterThanVolumeFinished}, {1000000, TextId::SourceShorterThanVolume}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const auto cut = dir_ / ("cut-" + std::to_string(c.size) + ".img");
    std::filesystem::copy_file(whole, cut);
    std::filesystem::resize_file(cut, c.size);
    ui::CMainFrame frame(app_);
    setPrompter(&prompter_);
    prompter_.reports.clear();
    analyse(frame, cut);
    const std::string why = resourceText(c.says);
    ASSERT_FALSE(prompter_.reports.empty());
    EXPECT_NE(prompter_.reports.front().find(why), std::string::npos) << prompter_.reports.front();
  }
}

}  // namespace
}  // namespace bravik::test
