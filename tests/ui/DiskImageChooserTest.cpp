#include "ui/DiskImageChooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

#include <fstream>

#include "app/settings/SettingsStore.h"
#include "partitions/DeviceList.h"
#include "tests/support/Fixtures.h"

namespace bravik::ui {
namespace {

// What the Open Disk Image dialog showed when it opened.
struct Seen {
  QStringList filters;
  QString filter;
  QString name;
  QString folder;
};

// Runs the chooser; when its dialog opens, notes what it shows, then picks `filter` and `file`.
Ref<ImageInfo> choose(DeviceList& devices, SettingsStore& settings, Seen& seen, const QString& filter,
                      const std::string& file) {
  QTimer::singleShot(0, [&seen, filter, file] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    seen.filters = dialog->nameFilters();
    seen.filter = dialog->selectedNameFilter();
    seen.folder = dialog->directory().absolutePath();
    if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) seen.name = name->text();
    dialog->selectNameFilter(filter);
    dialog->selectFile(QString::fromStdString(file));
    static_cast<QDialog*>(dialog)->accept();
  });
  return chooseDiskImage(nullptr, devices, &settings);
}

// The filter offers every image form the program reads and all files; the dialog starts with
// an empty name, in the folder and with the filter of the last image, also when the folder it
// would start in is not there.
TEST(DiskImageChooser, OffersEveryImageFormAndRemembersFolderAndFilter) {
  test::TempDir dir;
  const std::string image = (dir.path() / "card.iso").string();
  std::ofstream(image) << "image";
  SettingsStore settings;
  settings.setStrLastDiscImagePath((dir.path() / "gone").string());
  DeviceList devices;
  Seen first;
  ASSERT_TRUE(choose(devices, settings, first, "All files (*)", image));
  ASSERT_EQ(first.filters.size(), 2);
  for (const char* form : {"*.dd", "*.raw", "*.img", "*.dsk", "*.cdsk", "*.sdsk", "*.iso"})
    EXPECT_TRUE(first.filters[0].contains(form)) << form;
  EXPECT_EQ(first.filters[1], "All files (*)");
  EXPECT_EQ(first.filter, first.filters[0]);
  EXPECT_EQ(first.name, "");
  EXPECT_TRUE(QFileInfo(first.folder).isDir()) << first.folder.toStdString();

  Seen second;
  ASSERT_TRUE(choose(devices, settings, second, "All files (*)", image));
  EXPECT_EQ(second.filter, "All files (*)");
  EXPECT_EQ(second.folder.toStdString(), dir.path().string());
  EXPECT_EQ(second.name, "");
}

}  // namespace
}  // namespace bravik::ui
