/*
 * Tests VolumeHeaderBar only through child widgets found by object name: label 1120 with the
 * volume's name, tool buttons 1121 (properties) and 1122 (menu), and label 1123. They cover three
 * things: the bar's state with no volume, the properties pop-up for a FAT12 fixture and for an
 * image of zeros, and the two menu actions with the signals they emit. A last test checks that the
 * pop-up and the menu open just under their buttons.
 */
#include "ui/VolumeHeaderBar.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "services/ResourceLibrary.h"
#include "io/ImageInfo.h"
#include "tests/support/Fixtures.h"

namespace bravik::ui {
namespace {

// Returns an empty string when no QLabel has that object name, so a missing label fails the
// comparison rather than crashing the test.
QString labelText(const QWidget& parent, const char* id) {
  const auto* label = parent.findChild<QLabel*>(QString::fromLatin1(id));
  return label ? label->text() : QString();
}

// The button must exist: findChild's result is used without a null check.
bool enabled(const QWidget& bar, const char* id) {
  return bar.findChild<QToolButton*>(QString::fromLatin1(id))->isEnabled();
}

// With no volume, label 1120 shows resource text 61352, both buttons and label 1123 are disabled,
// and showProperties opens nothing and returns null.
TEST(VolumeHeaderBar, WithoutAVolumeSaysSoAndOffersNothing) {
  VolumeHeaderBar bar;
  EXPECT_EQ(labelText(bar, "1120"), QString::fromStdString(resourceText(61352)));
  EXPECT_FALSE(enabled(bar, "1121"));
  EXPECT_FALSE(enabled(bar, "1122"));
  EXPECT_FALSE(bar.findChild<QLabel*>("1123")->isEnabled());
  EXPECT_EQ(bar.showProperties(), nullptr);
}

TEST(VolumeHeaderBar, PropertiesOfTheSelectedVolume) {
  test::TempDir dir;
  // An empty path means the fixture could not be unpacked, so the test stops here.
  const std::filesystem::path fat = test::unpackFixture("fat12-files", dir);
  ASSERT_FALSE(fat.empty());
  test::writeFile(dir / "zeros.img", std::vector<std::uint8_t>(64 * 512, 0));
  auto floppy = makeRef<ImageInfo>(fat.string(), "floppy.img");
  auto blank = makeRef<ImageInfo>((dir / "zeros.img").string(), "zeros.img");

  VolumeHeaderBar bar;
  bar.show();
  bar.setVolume(floppy.get());
  EXPECT_EQ(labelText(bar, "1120"), "floppy.img");
  EXPECT_TRUE(enabled(bar, "1121"));
  EXPECT_TRUE(enabled(bar, "1122"));
  QWidget* popup = bar.showProperties();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(labelText(*popup, "name"), "floppy.img");
  EXPECT_EQ(labelText(*popup, "totalSize"), "1.41MB");
  EXPECT_EQ(labelText(*popup, "sectorSize"), "512 bytes");
  EXPECT_EQ(labelText(*popup, "fileSystem"), "FAT12");
  popup->close();

  // The same bar is reused, so the second pop-up must be built from the newly set volume, not the
  // first one.
  bar.setVolume(blank.get());
  popup = bar.showProperties();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(labelText(*popup, "totalSize"), "??");
  EXPECT_EQ(labelText(*popup, "clusterSize"), "??");
  EXPECT_EQ(labelText(*popup, "fileSystem"), "Unknown");
  popup->close();

  // The volume's commands: imaging it (offered unless the window says otherwise) and the sector
  // viewer, each asked for through the bar's signal.
  ASSERT_EQ(bar.menu()->actions().size(), 2);
  // The order is part of what is tested: action 0 emits createImageRequested and action 1 emits
  // sectorViewerRequested.
  QAction* image = bar.menu()->actions()[0];
  QAction* sectors = bar.menu()->actions()[1];
  EXPECT_TRUE(image->isEnabled());
  EXPECT_TRUE(sectors->isEnabled());
  int requests = 0;
  int viewers = 0;
  QObject::connect(&bar, &VolumeHeaderBar::createImageRequested, [&requests] { ++requests; });
  QObject::connect(&bar, &VolumeHeaderBar::sectorViewerRequested, [&viewers] { ++viewers; });
  image->trigger();
  sectors->trigger();
  EXPECT_EQ(requests, 1);
  EXPECT_EQ(viewers, 1);
  // setImageCommandEnabled acts on the image action through the menu's own QAction, seen here
  // without reopening the menu.
  bar.setImageCommandEnabled(false);
  EXPECT_FALSE(image->isEnabled());
  bar.setVolume(nullptr);
  EXPECT_EQ(bar.volume(), nullptr);
}

// The properties pop-up and the drive menu open right under the button that opened them, not
// somewhere left of the title.
TEST(VolumeHeaderBar, PopUpAndMenuOpenUnderTheirButtons) {
  auto image = makeRef<ImageInfo>("/images/none.img", "none.img");
  VolumeHeaderBar bar;
  // A fixed width of 600 pixels gives the buttons a definite place at the bar's right, away from
  // the title.
  bar.resize(600, bar.sizeHint().height());
  bar.show();
  bar.setVolume(image.get());
  // Example: a button at global y 100 and 24 pixels high has bottom() 123, since QRect's bottom is
  // top + height - 1; an opened top of 123 to 126 passes, if the two also overlap horizontally.
  const auto under = [](const QWidget& button, const QRect& opened) {
    const QRect at(button.mapToGlobal(QPoint(0, 0)), button.size());
    return opened.top() >= at.bottom() && opened.top() <= at.bottom() + 3 && opened.left() <= at.right() &&
           opened.right() >= at.left();
  };
  auto& propertiesButton = *bar.findChild<QToolButton*>("1121");
  QWidget* popup = bar.showProperties();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(under(propertiesButton, popup->geometry()));
  popup->close();
  auto& menuButton = *bar.findChild<QToolButton*>("1122");
  menuButton.click();
  ASSERT_TRUE(bar.menu()->isVisible());
  EXPECT_TRUE(under(menuButton, bar.menu()->geometry()));
  bar.menu()->close();
}

}  // namespace
}  // namespace bravik::ui
