/*
 * Tests the drive-selection dialog over a DeviceList built from faked volumes C and D, one
 * attached disk image with one partition, and one opened image. Covered: the dialog's groups, its
 * default and kept selection, enabling the accept button only for entries, double-click, the note
 * shown for an empty list, the variant used for image creation, and opening an image file from the
 * dialog. Further tests cover turning resource filter strings into Qt file-dialog filters,
 * choosing the device event source, and a live loop device seen through DeviceListWatcher.
 * TearDown restores the real volume listing and detaches every image, so later tests start clean.
 */
#include "ui/DriveDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <utility>

#include "services/ResourceLibrary.h"
#include "app/settings/SettingsStore.h"
#include "partitions/DeviceList.h"
#include "platform/DeviceMonitor.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/Fixtures.h"
#include "ui/DeviceListWatcher.h"
#include "ui/DiskImageChooser.h"

namespace bravik::ui {
namespace {

// Builds a fake volume whose device path is "/dev/fake" plus the letter. It has a fixed label and
// a size of 1 << 30 = 1,073,741,824 bytes.
platform::VolumeEntry volume(char letter, const std::string& type) {
  platform::VolumeEntry v;
  v.letter = letter;
  v.devicePath = std::string("/dev/fake") + letter;
  v.fsType = type;
  v.label = "Label";
  v.sizeBytes = 1 << 30;
  return v;
}

// A disk whose table holds one HFS+ partition, the kind the device list shows per disk.
void writeMacDisk(const std::string& path) {
  test::DiskImageBuilder image(12000);
  image.entry(0, 0, 0xAF, 100).hfsPlusHeader(102, 4096, 500);
  image.writeTo(path);
}

// QTreeWidgetItemIterator visits top-level items and their children alike. The first item whose
// first column contains the text is returned, or null if none does.
QTreeWidgetItem* itemContaining(QTreeWidget& tree, const QString& text) {
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->text(0).contains(text)) return *it;
  return nullptr;
}

class DriveDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::setVolumesForTests(std::vector<platform::VolumeEntry>{volume('C', "ntfs"), volume('D', "vfat")});
    diskPath_ = (dir_ / "mac.img").string();
    writeMacDisk(diskPath_);
    // The disk is attached before Build, so it is part of the list that Build produces.
    platform::attachDiskImage(diskPath_);
    devices_.Build();
    opened_ = devices_.AddImage("/images/opened.img");
  }
  void TearDown() override {
    platform::setVolumesForTests(std::nullopt);
    platform::detachAllDiskImages();
  }
  // The table partition of the attached disk.
  SourceInfo* macPartition() const {
    // The attached disk is taken to be the last disk in the list. Null is returned unless its
    // table has exactly one entry, so a wrong layout fails the test instead of matching another
    // partition.
    const auto table = devices_.disks().back()->Table();
    return table.size() == 1 ? table[0].get() : nullptr;
  }
  static QTreeWidget& tree(DriveDialog& dialog) { return *dialog.findChild<QTreeWidget*>("1124"); }
  static QPushButton& button(DriveDialog& dialog, const char* id) {
    return *dialog.findChild<QPushButton*>(id);
  }
  // A click at the centre of the item's rectangle in viewport coordinates makes it current; the
  // double click then follows at the same point.
  static void doubleClick(QTreeWidget& tree, QTreeWidgetItem* item) {
    const QPoint at = tree.visualItemRect(item).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
  }

  test::TempDir dir_;
  std::string diskPath_;
  DeviceList devices_;
  Ref<ImageInfo> opened_;
};

TEST_F(DriveDialogTest, ShowsTheDevicesAndOkTakesTheSelectedEntry) {
  DriveDialog dialog(devices_);
  EXPECT_EQ(dialog.windowTitle().toStdString(), resourceText(61351));
  QTreeWidget& view = tree(dialog);
  QStringList groups;
  for (int i = 0; i < view.topLevelItemCount(); ++i) groups << view.topLevelItem(i)->text(0);
  // Three groups are expected, with the attached disk's group between the other two; on failure
  // their joined names are printed.
  ASSERT_EQ(groups.size(), 3) << groups.join(" | ").toStdString();
  EXPECT_EQ(groups[0].toStdString(), resourceText(61265));
  EXPECT_TRUE(groups[1].contains(QString::fromStdString(diskPath_)));
  EXPECT_EQ(groups[2].toStdString(), resourceText(61266));
  // Volume C: is selected when nothing else is asked for.
  ASSERT_NE(view.currentItem(), nullptr);
  EXPECT_TRUE(view.currentItem()->text(0).contains("(C:)"));
  EXPECT_TRUE(button(dialog, "1").isEnabled());

  // A group item disables the button named "1"; its first child enables it again.
  view.setCurrentItem(view.topLevelItem(1));
  EXPECT_FALSE(button(dialog, "1").isEnabled()) << "a group item stands for nothing";
  view.setCurrentItem(view.topLevelItem(1)->child(0));
  EXPECT_TRUE(button(dialog, "1").isEnabled());
  QTest::mouseClick(&button(dialog, "1"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ASSERT_NE(macPartition(), nullptr);
  EXPECT_EQ(dialog.chosen().get(), macPartition());
}

TEST_F(DriveDialogTest, DoubleClickChoosesAnEntryButNotAGroup) {
  DriveDialog dialog(devices_);
  // Preselecting before show makes the opened image the current item instead of volume C.
  dialog.preselect(opened_.get());
  dialog.show();
  QTreeWidget& view = tree(dialog);
  ASSERT_NE(view.currentItem(), nullptr);
  EXPECT_EQ(view.currentItem()->text(0).toStdString(), opened_->DisplayName());

  // Double-clicking a group neither closes the dialog nor chooses anything.
  doubleClick(view, view.topLevelItem(0));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.chosen());
  EXPECT_FALSE(button(dialog, "1").isEnabled());

  // A refill (a device change) keeps the entry the user selected.
  view.setCurrentItem(itemContaining(view, "(D:)"));
  // The refresh button refills the tree, and the current item must still be volume D afterwards.
  QTest::mouseClick(&button(dialog, "refresh"), Qt::LeftButton);
  ASSERT_NE(view.currentItem(), nullptr);
  EXPECT_TRUE(view.currentItem()->text(0).contains("(D:)"));

  doubleClick(view, view.currentItem());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Double-clicking an entry accepts the dialog and chooses the same object that FindVolume
  // returns.
  EXPECT_EQ(dialog.chosen().get(), devices_.FindVolume('D', true).get());
}

// The partitions of an attached disk image are all listed under it, whatever their file
// system: the system never shows them as lettered volumes.
TEST_F(DriveDialogTest, AnAttachedImageListsEveryPartitionOfItsTable) {
  const auto image = test::unpackFixture("mbr-primaries", dir_);
  ASSERT_FALSE(image.empty());
  platform::attachDiskImage(image.string());
  devices_.Refresh();
  DriveDialog dialog(devices_);
  QTreeWidgetItem* group = itemContaining(tree(dialog), QString::fromStdString(image.string()));
  ASSERT_NE(group, nullptr);
  QStringList systems;
  // section takes the text up to the first space. Sorting the names makes the check independent of
  // partition order.
  for (int i = 0; i < group->childCount(); ++i) systems << group->child(i)->text(0).section(' ', 0, 0);
  systems.sort();
  EXPECT_EQ(systems, (QStringList{"FAT12", "FAT16", "FAT32", "NTFS"})) << group->child(0)->text(0).toStdString();
  tree(dialog).setCurrentItem(group->child(0));
  EXPECT_TRUE(button(dialog, "1").isEnabled());
}

// With no disk and no volume to show, the dialog says why and points to the image file link;
// once something is listed the explanation goes.
TEST_F(DriveDialogTest, AnEmptyListExplainsItselfAndOffersAnImageFile) {
  // This list is never built, so nothing is listed in it.
  DeviceList nothing;
  DriveDialog dialog(nothing);
  dialog.show();
  auto* why = dialog.findChild<QLabel*>("nothingFound");
  ASSERT_NE(why, nullptr);
  EXPECT_TRUE(why->isVisible());
  EXPECT_TRUE(why->text().contains(QString::fromStdString(resourceText(61719))));
  EXPECT_TRUE(button(dialog, "1137").isVisible());
  // Adding and preselecting an image gives the dialog an entry, and the note hides.
  Ref<ImageInfo> image = nothing.AddImage("/images/card.img");
  dialog.preselect(image.get());
  EXPECT_FALSE(why->isVisible());
}

TEST_F(DriveDialogTest, ImageCreationNamesItsButtonAndOffersNoImageFile) {
  const QString create = QString::fromStdString(resourceText(61357));
  const QString title = QString::fromStdString(resourceText(61358));
  // Passing a button text and a title gives the imaging variant, in which the button named "1137"
  // is hidden and disabled.
  DriveDialog imaging(devices_, nullptr, create, title);
  imaging.show();
  EXPECT_EQ(imaging.windowTitle(), title);
  EXPECT_EQ(button(imaging, "1").text(), create);
  EXPECT_FALSE(button(imaging, "1137").isVisible());
  EXPECT_FALSE(button(imaging, "1137").isEnabled());

  DriveDialog selecting(devices_);
  selecting.show();
  EXPECT_TRUE(button(selecting, "1137").isVisible());
}

TEST_F(DriveDialogTest, AnImageFileOpenedFromTheDialogIsChosenAtOnce) {
  const std::string image = (dir_ / "other.img").string();
  writeMacDisk(image);
  SettingsStore settings;
  // The file dialog should start in this stored folder.
  settings.setStrLastDiscImagePath(dir_.path().string());
  DriveDialog dialog(devices_);
  dialog.setSettings(&settings);
  QString startedIn;
  // A zero timeout fires inside the file dialog's modal loop once the dialog is open; it selects
  // the image and accepts.
  QTimer::singleShot(0, [&] {
    auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(files, nullptr);
    startedIn = files->directory().absolutePath();
    files->selectFile(QString::fromStdString(image));
    static_cast<QDialog*>(files)->accept();
  });
  QTest::mouseClick(&button(dialog, "1137"), Qt::LeftButton);
  EXPECT_EQ(startedIn.toStdString(), dir_.path().string());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Only one image is left in the list, because opening a new one replaces the image opened in
  // SetUp.
  ASSERT_EQ(devices_.images().size(), 1u) << "the new image replaces the one opened before";
  EXPECT_EQ(dialog.chosen().get(), devices_.images()[0].get());
  EXPECT_EQ(devices_.images()[0]->path(), image);
  EXPECT_EQ(tree(dialog).currentItem()->text(0).toStdString(), devices_.images()[0]->DisplayName());
}

TEST(DiskImageChooserTest, ResourceFiltersBecomeQtFilters) {
  // Resource filters are pairs separated by '|' and ended by "||". ';' becomes a space, "*.*"
  // becomes "*", and the pairs are joined by ";;". An empty string or a pair with no pattern
  // yields an empty filter.
  struct Case {
    const char* resource;
    const char* qt;
  } cases[] = {
      {"Disk images (*.dsk;*.cdsk)|*.dsk;*.cdsk|All files (*.*)|*.*||",
       "Disk images (*.dsk *.cdsk);;All files (*)"},
      {"Sessions|*.ses||", "Sessions (*.ses)"},
      {"", ""},
      {"Unfinished|", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fileDialogFilter(c.resource).toStdString(), c.qt) << c.resource;
}

TEST(DeviceMonitorTest, TakesUdevEventsOnlyWhereTheDaemonRuns) {
  test::TempDir run;
  // With no "control" file in the run folder the source is "kernel"; once that file exists it is
  // "udev".
  EXPECT_EQ(platform::deviceEventSource(run.path().string()), "kernel");
  test::writeFile(run / "control", {});
  EXPECT_EQ(platform::deviceEventSource(run.path().string()), "udev");
}

// Attaching a loop device is a device arrival and detaching it a removal: the watcher refreshes
// the list and the dialog shows, then hides, the disk's partitions. Needs the right to set up
// loop devices.
class DeviceListWatcherTest : public testing::Test {
 protected:
  void SetUp() override { platform::setVolumesForTests(std::vector<platform::VolumeEntry>{volume('C', "ntfs")}); }
  void TearDown() override {
    // Detaches the loop device if the test ended while it was still attached.
    if (!loop_.isEmpty()) QProcess::execute("losetup", {"--detach", loop_});
    platform::setVolumesForTests(std::nullopt);
  }
  QString loop_;
};

TEST_F(DeviceListWatcherTest, ALoopDeviceShowsInTheDialogWhileAttached) {
  test::TempDir dir;
  const std::string path = (dir / "loop.img").string();
  writeMacDisk(path);
  DeviceList devices;
  devices.Build();
  DeviceListWatcher watcher(devices);
  // When the watcher gets no device notices, nothing can be observed, so the test is skipped.
  if (!watcher.isWatching()) GTEST_SKIP() << "no device notices on this system";
  DriveDialog dialog(devices);
  // Connects the dialog to the watcher, so the dialog refills when the list is refreshed.
  dialog.follow(watcher);

  QProcess attach;
  // With --find --show, losetup attaches to a free loop device and prints its path, which
  // identifies the group in the tree.
  attach.start("losetup", {"--find", "--show", QString::fromStdString(path)});
  // The test is skipped when losetup fails or times out after 10000 ms, for example without the
  // right to set up loop devices.
  if (!attach.waitForFinished(10000) || attach.exitStatus() != QProcess::NormalExit || attach.exitCode() != 0)
    GTEST_SKIP() << "losetup cannot attach here";
  loop_ = QString::fromUtf8(attach.readAllStandardOutput()).trimmed();
  QTreeWidget& view = *dialog.findChild<QTreeWidget*>("1124");
  ASSERT_TRUE(QTest::qWaitFor([&] { return itemContaining(view, loop_) != nullptr; }, 10000))
      << loop_.toStdString();
  QTreeWidgetItem* group = itemContaining(view, loop_);
  // The disk written by writeMacDisk has one partition, so the group has one child.
  ASSERT_EQ(group->childCount(), 1);
  view.setCurrentItem(group->child(0));
  EXPECT_TRUE(dialog.findChild<QPushButton*>("1")->isEnabled());

  // Its removal hides the disk again.
  ASSERT_EQ(QProcess::execute("losetup", {"--detach", loop_}), 0);
  // Clearing loop_ stops TearDown from detaching the device a second time.
  const QString detached = std::exchange(loop_, QString());
  EXPECT_TRUE(QTest::qWaitFor([&] { return itemContaining(view, detached) == nullptr; }, 10000));
}

}  // namespace
}  // namespace bravik::ui
