// The GUI tests run on Qt's offscreen platform unless a display platform is asked for, so they
// need no display server; one QApplication serves every test.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "services/ResourceLibrary.h"
#include "ui/ThemeIcons.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  bravik::ui::useIconTheme();
  bravik::resources().load();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
