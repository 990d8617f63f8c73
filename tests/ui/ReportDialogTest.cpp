#include "ui/ReportDialog.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace bravik::ui {
namespace {

// A report's lines are read without scrolling sideways; a short report keeps the usual size.
TEST(ReportDialog, OpensWideEnoughForItsLongestLine) {
  QStringList lines;
  for (int i = 0; i < 12; ++i)
    lines << QString("Warning: the file Documents/Reports/2026/quarterly-summary-%1.txt could not be read whole.").arg(i);
  ReportDialog dialog(lines.join('\n'), "Bravik");
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  auto* text = dialog.findChild<QPlainTextEdit*>("1061");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0) << dialog.width();
  EXPECT_EQ(text->verticalScrollBar()->maximum(), 0) << dialog.height();

  ReportDialog brief("One line.", "Bravik");
  EXPECT_EQ(brief.size(), QSize(560, 320));
}

}  // namespace
}  // namespace bravik::ui
