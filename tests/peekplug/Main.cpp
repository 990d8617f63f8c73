// The plug-in's viewers are widgets: the tests run under one QApplication on Qt's offscreen
// platform, which needs no display server.
#include <QApplication>

#include <gtest/gtest.h>

// Qt PDF leaks the loader state of a document that never finishes loading (a damaged PDF):
// that leak is the library's, not the viewer's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6Pdf.so\n"; }

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
