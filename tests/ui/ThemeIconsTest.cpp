#include "ui/ThemeIcons.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QMainWindow>
#include <QToolBar>

#include "ui/CommandIds.h"
#include "ui/Icons.h"
#include "ui/MainCommands.h"

namespace bravik::ui {
namespace {

// The largest difference between the colour channels of any visible pixel: 0 for a grey image.
int largestTint(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  int tint = 0;
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      const QRgb pixel = argb.pixel(x, y);
      if (qAlpha(pixel) < 64) continue;
      const int high = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
      const int low = std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
      tint = std::max(tint, high - low);
    }
  }
  return tint;
}

// The offscreen platform names no icon theme, as a bare X session does not: Adwaita is then the
// theme, and the fallback of any other.
TEST(ThemeIconsTest, AdwaitaIsTheFallbackAndTheThemeWhereThePlatformHasNone) {
  EXPECT_EQ(QIcon::fallbackThemeName(), QString(kFallbackIconTheme));
  EXPECT_EQ(QIcon::themeName(), QString(kFallbackIconTheme));
  ASSERT_TRUE(QIcon::hasThemeIcon("drive-harddisk")) << "adwaita-icon-theme is not installed";

  // A platform theme of its own is kept; Adwaita fills the names it lacks.
  QIcon::setThemeName("NoSuchTheme");
  useIconTheme();
  EXPECT_EQ(QIcon::themeName(), QString("NoSuchTheme"));
  EXPECT_EQ(themeIcon({"drive-harddisk"}, QStyle::SP_DriveHDIcon).name(), QString("drive-harddisk"));
  QIcon::setThemeName(kFallbackIconTheme);

  // The first name a theme holds wins; with none the style's image stands in.
  EXPECT_EQ(themeIcon({"no-such-icon", nullptr, "folder"}, QStyle::SP_DirIcon).name(), QString("folder"));
  const QIcon fallback = themeIcon({"no-such-icon"}, QStyle::SP_DirIcon);
  EXPECT_FALSE(fallback.isNull());
  EXPECT_NE(fallback.name(), QString("no-such-icon"));
}

// Every toolbar button shows a theme icon; a disabled command's icon is greyed, so that it
// looks disabled beside the coloured ones.
TEST(ThemeIconsTest, ToolbarIconsComeFromTheThemeAndDisabledOnesAreGrey) {
  QMainWindow window;
  const CommandActions actions = createCommandActions(window, [](std::uint32_t) {});
  createToolBar(window, actions);
  const QList<QToolBar*> bars = window.findChildren<QToolBar*>();
  ASSERT_EQ(bars.size(), 1);
  int buttons = 0;
  for (QAction* action : bars.front()->actions()) {
    if (action->isSeparator()) continue;
    ++buttons;
    const QIcon icon = action->icon();
    EXPECT_FALSE(icon.name().isEmpty()) << action->iconText().toStdString();
    EXPECT_FALSE(icon.pixmap(32, 32).isNull()) << action->iconText().toStdString();
  }
  EXPECT_EQ(buttons, 9);

  const QIcon recover = actions.at(CmdRecover)->icon();  // Adwaita's floppy disk is blue
  ASSERT_GT(largestTint(recover.pixmap(32, 32, QIcon::Normal).toImage()), 40);
  EXPECT_LE(largestTint(recover.pixmap(32, 32, QIcon::Disabled).toImage()), 8);
  ASSERT_FALSE(actions.at(CmdAdvancedFilter)->isEnabled());
  EXPECT_LE(largestTint(actions.at(CmdAdvancedFilter)->icon().pixmap(32, 32, QIcon::Disabled).toImage()), 8);
}

// The tree's and the list's images are the theme's, the deleted ones marked in colour.
TEST(ThemeIconsTest, EntryImagesAreTheThemesWithTheirMarks) {
  EXPECT_EQ(imageIcon(0).name(), QString("text-x-generic"));
  EXPECT_EQ(imageIcon(1).name(), QString("folder"));
  for (int index = 0; index < kImageCount; ++index) EXPECT_FALSE(imageIcon(index).isNull()) << index;
  EXPECT_NE(imageIcon(2).pixmap(16, 16).toImage(), imageIcon(0).pixmap(16, 16).toImage());
  EXPECT_TRUE(imageIcon(kImageCount).isNull());
}

}  // namespace
}  // namespace bravik::ui
