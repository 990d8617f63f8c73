// The windowed program's lost-partition search (the search dialog, the drive dialog's search
// group, the disk log) and the main window's partitions-file commands, over the parts-lost disk
// attached as a disk image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "app/settings/SettingsStore.h"
#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "fs/AnalyzerFactory.h"
#include "partitions/DeviceList.h"
#include "partitions/SearchState.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/DriveDialog.h"
#include "ui/DriveSearchPanel.h"
#include "ui/PartitionSearchDialog.h"
#include "ui/PartitionSearchStart.h"
#include "ui/PartitionsFileCommands.h"

namespace bravik::ui {
namespace {

// Upper bound for one whole-disk search, used by waitForSearchEnd.
constexpr int kSearchLimitMs = 60000;
// The volumes of parts-lost a search over the whole disk finds: six and the disk as RAW.
constexpr std::size_t kFoundOnPartsLost = 7;

// Runs `handle` on the next modal dialog of type T once it is open (looked for every 10 ms, for
// at most 5 s).
template <class T>
void whenModal(std::function<void(T&)> handle) {
  // The timer lives on the heap and deletes itself through deleteLater once it stops, so callers
  // need not keep it. It must be armed before the call that opens the modal dialog, because that
  // call blocks.
  auto* poll = new QTimer;
  // Shared, so every copy of the lambda counts the same tries; 500 ticks of 10 ms make the 5 s
  // limit.
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, [poll, tries, handle] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    if (!dialog && ++*tries < 500) return;
    poll->stop();
    poll->deleteLater();
    // Inside the lambda an ASSERT returns only from the lambda, so a dialog that never opened
    // fails the test and handle is skipped.
    ASSERT_NE(dialog, nullptr);
    handle(*dialog);
  });
  poll->start(10);
}

// Accepts the next file dialog with `path`, shown through the dialog's last filter (all files
// when the dialog offers them).
void acceptFileDialogWith(const std::string& path) {
  whenModal<QFileDialog>([path](QFileDialog& dialog) {
    // The last filter is chosen so the path shows whatever its extension.
    dialog.selectNameFilter(dialog.nameFilters().back());
    dialog.selectFile(QString::fromStdString(path));
    static_cast<QDialog&>(dialog).accept();
  });
}

// Counts every item at every depth, group items included, since the iterator walks the whole tree.
int treeItemCount(QTreeWidget& tree) {
  int count = 0;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) ++count;
  return count;
}

class PartitionSearchGuiTest : public testing::Test {
 protected:
  void SetUp() override {
    // An empty volume list replaces the machine's for the test. TearDown passes nullopt to undo
    // it.
    platform::setVolumesForTests(std::vector<platform::VolumeEntry>{});
    image_ = test::unpackFixture("parts-lost", dir_).string();
    ASSERT_FALSE(image_.empty());
    // The image is attached before Build so the device list includes it. The last disk listed is
    // then taken as the image's.
    platform::attachDiskImage(image_);
    devices_.Build();
    ASSERT_FALSE(devices_.disks().empty());
    disk_ = devices_.disks().back();
    settings_.setDwScanFS(0xFFFFFFFF);
    // Messages and questions go to the recording prompter, whose record later tells when a search
    // has ended.
    setPrompter(&prompter_);
    // As the program's start installs it: candidates are admitted only when their analyser
    // opens them.
    installAnalyserAdmissionProbe();
  }
  // Undoes SetUp: the prompter, the volume list and the attached images.
  void TearDown() override {
    setPrompter(nullptr);
    platform::setVolumesForTests(std::nullopt);
    platform::detachAllDiskImages();
  }
  // Hooks the search into the fixture. The lambdas read and change analysisRunning_ and count
  // forgetAnalysis calls in forgotten_, which the tests check afterwards.
  DriveSearchContext context() {
    DriveSearchContext context;
    context.settings = &settings_;
    context.state = &state_;
    context.analysisRunning = [this] { return analysisRunning_; };
    context.stopAnalysis = [this] { analysisRunning_ = false; };
    context.forgetAnalysis = [this] { ++forgotten_; };
    return context;
  }
  // Picks the attached disk in the search dialog and ends it with `button`.
  void answerSearchDialogWith(const char* button, bool fresh = false, std::function<void()> then = {}) {
    const QString name = QString::fromStdString(disk_->DisplayName());
    // The values are copied into the lambda, because it runs later from the timer, after this call
    // has returned.
    whenModal<PartitionSearchDialog>([name, button, fresh, then](PartitionSearchDialog& dialog) {
      auto* disks = dialog.findChild<QComboBox*>("1047");
      // Picks the entry that begins with the disk's display name.
      disks->setCurrentIndex(disks->findText(name, Qt::MatchStartsWith));
      dialog.findChild<QCheckBox*>("1046")->setChecked(fresh);
      // Runs before the click, so any watcher it arms is already in place when the click opens the
      // next modal dialog.
      if (then) then();
      QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
    });
  }
  bool waitForSearchEnd() {
    // The search counts as ended once the prompter has been told SearchComplete, within
    // kSearchLimitMs.
    return QTest::qWaitFor([this] { return prompter_.told(TextId::SearchComplete); }, kSearchLimitMs);
  }

  // Declared first, so the temp dir holding the image is destroyed after every other member.
  test::TempDir dir_;
  std::string image_;
  DeviceList devices_;
  Ref<DiskInfo> disk_;
  SettingsStore settings_;
  SearchState state_;
  test::RecordingPrompter prompter_;
  bool analysisRunning_ = false;
  int forgotten_ = 0;
};

// Fields are name, disk, size, start, end and whether the unit is gigabytes. The dialog opens on
// index 1 with flags 0x01 and 0x10, not in info mode.
TEST(PartitionSearchDialogTest, ShowsEachDiskInItsUnitKeepsItsRangeAndReadsTheKinds) {
  std::vector<PartitionSearchDisk> disks(2);
  disks[0] = {"small", nullptr, 500, 0, 500, false};
  disks[1] = {"large", nullptr, 3.5, 0, 3.5, true};
  PartitionSearchDialog dialog(disks, 1, 0x01 | 0x10, false);
  auto* list = dialog.findChild<QComboBox*>("1047");
  auto* start = dialog.findChild<QDoubleSpinBox*>("1031");
  auto* length = dialog.findChild<QDoubleSpinBox*>("1032");
  EXPECT_EQ(list->currentIndex(), 1) << "the disk chosen last time";
  EXPECT_EQ(dialog.findChild<QLabel*>("1044")->text().toStdString(), formatText(resourceText(TextId::SizeInGb), {3.5}));
  EXPECT_EQ(dialog.findChild<QLabel*>("1058")->text().toStdString(), resourceText(TextId::UnitGb));
  EXPECT_DOUBLE_EQ(length->value(), 3.5);
  EXPECT_FALSE(dialog.findChild<QPushButton*>("1118")->isVisibleTo(&dialog)) << "only in the info mode";

  // The range chosen on one disk stays with it while another is shown.
  start->setValue(1.0);
  // With the start at 1.0 on a 3.5 disk, a length of 5.0 is cut to 3.5 minus 1.0, which is 2.5.
  length->setValue(5.0);
  EXPECT_DOUBLE_EQ(length->value(), 2.5) << "the length ends at the disk's end";
  // Switching to the small disk shows its own full range, 0 to 500, and switching back restores
  // 1.0 and 2.5.
  list->setCurrentIndex(0);
  EXPECT_EQ(dialog.findChild<QLabel*>("1060")->text().toStdString(), "0 " + resourceText(TextId::UnitMb));
  EXPECT_DOUBLE_EQ(start->value(), 0);
  EXPECT_DOUBLE_EQ(length->value(), 500);
  list->setCurrentIndex(1);
  EXPECT_DOUBLE_EQ(start->value(), 1.0);
  EXPECT_DOUBLE_EQ(length->value(), 2.5);

  auto* kinds = qobject_cast<QStandardItemModel*>(dialog.findChild<QComboBox*>("1070")->model());
  ASSERT_EQ(kinds->rowCount(), 5);
  // The flags read back as given: 0x01 | 0x10 is 0x11. Checking row 3 adds 0x08 and unchecking row
  // 0 drops 0x01, giving 0x18.
  EXPECT_EQ(dialog.scanFlags(), 0x11u);
  kinds->item(3)->setCheckState(Qt::Checked);
  kinds->item(0)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(dialog.scanFlags(), 0x18u);

  // Button 1 searches the chosen range, whose end is start plus length: 1.0 plus 2.5.
  QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), PartitionSearchDialog::kSearchRange);
  EXPECT_DOUBLE_EQ(dialog.current().start, 1.0);
  EXPECT_DOUBLE_EQ(dialog.current().end, 3.5);

  // In info mode the 1118 button shows. The whole-disk button 1072 ignores the start of 100 and
  // covers 0 to 500.
  PartitionSearchDialog whole(disks, 0, 0, true);
  EXPECT_TRUE(whole.findChild<QPushButton*>("1118")->isVisibleTo(&whole));
  whole.findChild<QDoubleSpinBox*>("1031")->setValue(100);
  QTest::mouseClick(whole.findChild<QPushButton*>("1072"), Qt::LeftButton);
  EXPECT_EQ(whole.result(), PartitionSearchDialog::kSearchWholeDisk);
  EXPECT_DOUBLE_EQ(whole.current().start, 0);
  EXPECT_DOUBLE_EQ(whole.current().end, 500);
}

TEST(PartitionSearchStartTest, TheRangeBecomesSectorsWidenedAndKeptOnTheDisk) {
  // The conversion adds a 2000-sector margin on both sides. On 512-byte sectors, 10 to 20 MB is
  // 20480 to 40960 sectors, widened to 18480 and 42960, and 48 MB ends at 100304, past the disk,
  // so the last sector is 98943. A 60 MB start passes the end, so both become 98943. On 4096-byte
  // sectors 0.5 GiB is 131072, less 2000 gives 129072.
  struct Case {
    double start, end;
    bool gigabytes;
    std::uint32_t bytesPerSector;
    std::uint64_t sectors;
    bool searched;
    std::uint64_t first, last;
  } cases[] = {
      {0, 48, false, 512, 98944, true, 0, 98943},           // the whole disk, clamped at its end
      {10, 20, false, 512, 98944, true, 18480, 42960},     // widened 2000 sectors each way
      {0.5, 2, false, 512, 98944, true, 0, 6096},          // a start within the margin begins at 0
      {0.5, 1, true, 4096, 1u << 20, true, 129072, 264144},  // GiB and 4096-byte sectors
      {60, 70, false, 512, 98944, true, 98943, 98943},      // past the end: the last sector
      {0, 0, false, 512, 0, false, 0, 0},                   // no sectors
  };
  for (const Case& c : cases) {
    PartitionSearchDisk disk{"", nullptr, 100, c.start, c.end, c.gigabytes};
    std::uint64_t first = 0, last = 0;
    // With no sectors the search is refused, and first and last are not checked.
    ASSERT_EQ(searchSectors(disk, c.bytesPerSector, c.sectors, first, last), c.searched) << c.start;
    if (!c.searched) continue;
    EXPECT_EQ(first, c.first) << c.start;
    EXPECT_EQ(last, c.last) << c.start;
  }
}

TEST_F(PartitionSearchGuiTest, TheDialogsSearchShowsItsProgressAndAddsThePartitionsToTheTreeAsFound) {
  DriveDialog dialog(devices_);
  dialog.enableSearch(context());
  dialog.show();
  auto& tree = *dialog.findChild<QTreeWidget*>("1124");
  auto& panel = *dialog.findChild<DriveSearchPanel*>();
  auto* group = dialog.findChild<QLabel*>("1131");
  EXPECT_FALSE(group->isVisible()) << "the search group shows only while a search runs";
  const int before = treeItemCount(tree);
  int shownAtFirstHit = -1;
  bool groupShownAtFirstHit = false;
  // Records the tree's item count and the search group's visibility at the first partitionAdded
  // only, which shows that partitions appear while the search still runs.
  QObject::connect(&panel, &DriveSearchPanel::partitionAdded, &dialog, [&] {
    if (shownAtFirstHit >= 0) return;
    shownAtFirstHit = treeItemCount(tree);
    groupShownAtFirstHit = group->isVisible();
  });

  // Armed before the click on 1127, which opens the search dialog modally.
  answerSearchDialogWith("1072");
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  // The click returns with the search only started, so this label still reads 0 Mb.
  EXPECT_EQ(dialog.findChild<QLabel*>("1079")->text().toStdString(), "0 Mb");
  ASSERT_TRUE(waitForSearchEnd());
  EXPECT_GT(shownAtFirstHit, before) << "a found partition joins the tree while the search runs";
  EXPECT_TRUE(groupShownAtFirstHit);
  EXPECT_FALSE(group->isVisible());
  EXPECT_EQ(dialog.findChild<QLabel*>("1125")->text().toStdString(), resourceText(TextId::SearchFinished));
  EXPECT_EQ(disk_->Found().size(), kFoundOnPartsLost);
  // One group for the found partitions, one item for each of them.
  EXPECT_EQ(treeItemCount(tree), before + 1 + static_cast<int>(kFoundOnPartsLost));
  // The searched disk's number is kept both in the shared SearchState and as the last selected
  // disk in the settings. No analysis ran, so nothing was forgotten.
  EXPECT_EQ(state_.disk, static_cast<std::int32_t>(disk_->number()));
  EXPECT_EQ(settings_.nLastSelectedDisk(), static_cast<std::int32_t>(disk_->number()));
  EXPECT_EQ(forgotten_, 0);

  // A found partition can be chosen.
  const QString foundGroup =
      QString::fromStdString(formatText(resourceText(TextId::PartitionsFoundOn), {disk_->DisplayName()}));
  // Finds the group by its formatted caption, keeping the last match.
  QTreeWidgetItem* found = nullptr;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->text(0) == foundGroup) found = *it;
  ASSERT_NE(found, nullptr);
  ASSERT_EQ(found->childCount(), static_cast<int>(kFoundOnPartsLost));
  tree.setCurrentItem(found->child(0));
  // OK on a found child makes it the dialog's chosen source, of kind Partition.
  QTest::mouseClick(dialog.findChild<QPushButton*>("1"), Qt::LeftButton);
  ASSERT_TRUE(dialog.chosen());
  EXPECT_EQ(dialog.chosen()->Kind(), SourceKind::Partition);
}

TEST_F(PartitionSearchGuiTest, ANewSearchForgetsTheLastAndAnAnalysisRunningIsStoppedOnlyOnYes) {
  DriveDialog dialog(devices_);
  dialog.enableSearch(context());
  dialog.show();
  answerSearchDialogWith("1072");
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  ASSERT_TRUE(waitForSearchEnd());
  // A copy of the first search's state, used to compare scannedEnd after the fresh search.
  const SearchState searched = state_;
  EXPECT_GT(searched.scannedEnd, 0u);

  // While an analysis runs the user is asked first; No starts nothing.
  analysisRunning_ = true;
  prompter_.answerQuestionsWith(PromptAnswer::No);
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  EXPECT_TRUE(prompter_.told(TextId::StopAnalysisToSearch));
  EXPECT_TRUE(analysisRunning_);
  EXPECT_FALSE(dialog.findChild<QLabel*>("1131")->isVisible());

  prompter_.answerQuestionsWith(PromptAnswer::Yes);
  // Drops the recorded messages of the first search before the second one starts.
  prompter_.shown.clear();
  // The true argument ticks box 1046. This search then forgets the last: forgotten_ becomes 1, the
  // found list is rebuilt to seven, and scannedEnd is unchanged.
  answerSearchDialogWith("1072", true);
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  EXPECT_FALSE(analysisRunning_) << "Yes stops the analysis";
  ASSERT_TRUE(waitForSearchEnd());
  EXPECT_EQ(forgotten_, 1);
  EXPECT_EQ(disk_->Found().size(), kFoundOnPartsLost) << "a new search reads the whole disk again";
  EXPECT_EQ(state_.scannedEnd, searched.scannedEnd);
}

// With start on show, exec opens the search dialog itself. The watcher is armed before exec
// because exec blocks, and rejecting the search dialog rejects the drive dialog with nothing
// chosen.
TEST_F(PartitionSearchGuiTest, StartingOnShowClosesTheDialogWhenTheSearchIsCancelled) {
  DriveDialog dialog(devices_);
  dialog.enableSearch(context());
  dialog.setStartSearchOnShow(true);
  whenModal<PartitionSearchDialog>([](PartitionSearchDialog& search) { search.reject(); });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  EXPECT_FALSE(dialog.chosen());
}

TEST_F(PartitionSearchGuiTest, StopEndsTheSearchAndKeepsWhatItFound) {
  DriveDialog dialog(devices_);
  dialog.enableSearch(context());
  dialog.show();
  answerSearchDialogWith("1072");
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  auto& panel = *dialog.findChild<DriveSearchPanel*>();
  // Stop is clicked at once. However far the search got, it must be over, reported complete, and
  // have found at most seven volumes.
  QTest::mouseClick(dialog.findChild<QPushButton*>("stopSearch"), Qt::LeftButton);
  EXPECT_FALSE(panel.searching());
  EXPECT_TRUE(prompter_.told(TextId::SearchComplete));
  EXPECT_FALSE(dialog.findChild<QLabel*>("1131")->isVisible());
  EXPECT_LE(disk_->Found().size(), kFoundOnPartsLost);
}

TEST_F(PartitionSearchGuiTest, TheLogButtonWritesTheDiskHeadInsteadOfSearching) {
  // Info mode shows the log button 1118 in the search dialog.
  DriveSearchContext info = context();
  info.infoMode = true;
  DriveDialog dialog(devices_);
  dialog.enableSearch(info);
  dialog.show();
  const std::string log = (dir_ / "disk.log").string();
  // The log's file dialog follows the search dialog.
  answerSearchDialogWith("1118", false, [log] { acceptFileDialogWith(log); });
  // The file dialog's watcher is armed from the search dialog's handler, because the file dialog
  // opens only after 1118 is clicked.
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  const std::vector<std::uint8_t> written = test::readFile(log);
  ASSERT_GE(written.size(), 16u + 512u);
  // The first two bytes are read little-endian, so 768 is 0x0300. The header takes 16 bytes, so
  // byte 510 of sector 0 sits at offset 526.
  EXPECT_EQ(written[0] | written[1] << 8, 768) << "the dump's version";
  EXPECT_EQ(written[4] | written[5] << 8, 512) << "bytes per sector";
  EXPECT_EQ(written[16 + 510], 0x55) << "sector 0 follows";
  EXPECT_FALSE(dialog.findChild<QLabel*>("1131")->isVisible());
  // Writing the log searches nothing, and the log's folder is remembered as the last partition
  // info path.
  EXPECT_TRUE(disk_->Found().empty());
  EXPECT_EQ(settings_.strLastPartitionInfoPath(), dir_.path().string());
}

TEST_F(PartitionSearchGuiTest, APartitionsFileSavedAfterTheSearchLoadsIntoAFreshListOnce) {
  DriveDialog dialog(devices_);
  dialog.enableSearch(context());
  dialog.show();
  answerSearchDialogWith("1072");
  QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
  ASSERT_TRUE(waitForSearchEnd());
  // The drive dialog is closed before saving; the search's results stay in devices_.
  dialog.reject();

  const std::string saved = (dir_ / "found.qxp").string();
  acceptFileDialogWith(saved);
  // The watcher armed just before answers the save command's file dialog.
  ASSERT_TRUE(savePartitionsCommand(nullptr, devices_, settings_));
  EXPECT_EQ(settings_.strLastPartitionInfoPath(), dir_.path().string());

  DeviceList fresh;
  fresh.Build();
  prompter_.shown.clear();
  // The first load adds the seven saved volumes and the second adds 0, since loading the same file
  // twice merges its duplicates. Each load reports its count through the prompter.
  for (unsigned expected : {static_cast<unsigned>(kFoundOnPartsLost), 0u}) {
    acceptFileDialogWith(saved);
    EXPECT_EQ(loadPartitionsCommand(nullptr, fresh, settings_), expected) << "duplicates merge";
    ASSERT_FALSE(prompter_.shown.empty());
    EXPECT_EQ(prompter_.shown.back(), formatText(resourceText(TextId::PartitionsAdded), {expected}));
  }
  // The loaded volumes must match the searched ones in order, by start and by count.
  const auto loaded = fresh.disks().back()->Found();
  const auto searched = disk_->Found();
  ASSERT_EQ(loaded.size(), searched.size());
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i]->start(), searched[i]->start()) << i;
    EXPECT_EQ(loaded[i]->count(), searched[i]->count()) << i;
  }
}

TEST_F(PartitionSearchGuiTest, TheMainWindowOffersSavingOnlyWithFoundPartitionsAndALoadOpensTheDriveDialog) {
  // Points the configuration at the temp dir before startUp; it is unset at the end.
  setenv("BRAVIK_CONFIG_DIR", (dir_ / "config").c_str(), 1);
  ApplicationContext app;
  const char* argv[] = {"bravik"};
  ASSERT_TRUE(startUp(app, 1, argv));
  app.settings.setBShowTips(false);
  // A partitions file of the attached disk, written from this fixture's list.
  const std::string saved = (dir_ / "found.qxp").string();
  {
    DriveDialog dialog(devices_);
    dialog.enableSearch(context());
    dialog.show();
    answerSearchDialogWith("1072");
    QTest::mouseClick(dialog.findChild<QPushButton*>("1127"), Qt::LeftButton);
    ASSERT_TRUE(waitForSearchEnd());
  }
  // Writes the partitions file directly through the device list, not through a command.
  ASSERT_TRUE(succeeded(devices_.SavePartitions(saved)));

  // Every drive dialog the window opens is counted and closed.
  int driveDialogs = 0;
  // Polls every 20 ms, counting and rejecting any drive dialog that becomes the active modal
  // window.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&driveDialogs] {
    if (auto* drives = qobject_cast<DriveDialog*>(QApplication::activeModalWidget())) {
      ++driveDialogs;
      drives->reject();
    }
  });
  closer.start(20);
  {
    CMainFrame frame(app);
    setPrompter(&prompter_);  // in place of the window's own dialogs
    // The window opens a drive dialog at start, counted as the first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return driveDialogs == 1; }, 5000)) << "the drive dialog at start";
    EXPECT_FALSE(frame.action(CmdSavePartitions)->isEnabled()) << "nothing found yet";
    EXPECT_TRUE(frame.action(CmdLoadPartitions)->isEnabled());
    EXPECT_TRUE(frame.action(CmdSearchPartitions)->isEnabled());

    acceptFileDialogWith(saved);
    // The load adds seven volumes, enables saving and opens a second drive dialog that offers
    // them.
    frame.runCommand(CmdLoadPartitions);
    EXPECT_EQ(prompter_.shown.back(),
              formatText(resourceText(TextId::PartitionsAdded), {static_cast<unsigned>(kFoundOnPartsLost)}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return driveDialogs == 2; }, 5000)) << "the load offers the partitions";
    EXPECT_TRUE(frame.action(CmdSavePartitions)->isEnabled());
    EXPECT_EQ(app.settings.strLastPartitionInfoPath(), dir_.path().string());
  }
  // Stopped and unset after the frame's scope, so later tests see neither.
  closer.stop();
  unsetenv("BRAVIK_CONFIG_DIR");
}

}  // namespace
}  // namespace bravik::ui
