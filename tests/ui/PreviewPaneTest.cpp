// The preview in the main window: the file list's focus drives it, docked or floating.
#include <QAbstractItemModel>
#include <QTest>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/Startup.h"
#include "preview/PeekplugLibrary.h"
#include "tests/support/Fixtures.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/PreviewPane.h"

namespace bravik::test {
namespace {

class PreviewPaneTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    app_.guiState.setBPreviewVisible(true);
    app_.guiState.setBPreviewOutside(false);
    ASSERT_TRUE(preview::PeekplugLibrary::instance().bound()) << "libpeekplug.so beside the tests";
  }

  // Analyses the carve-fat fixture (deleted photo.jpg, anim.gif, paper.pdf, letter.doc...) and
  // shows its root folder in the list. Deleted FAT entries have lost their first letter: rows are
  // found by the rest of their name.
  void openFixture(ui::CMainFrame& frame) {
    const std::filesystem::path image = unpackFixture("carve-fat", dir_);
    ASSERT_FALSE(image.empty());
    analyse(frame, image);
    frame.tree().selectItem(ui::treeItemOf(frame.tree().topLevelItem(0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(frame, "aper.pdf") >= 0; }, 5000));
  }

  static int rowOf(ui::CMainFrame& frame, const QString& name) {
    QAbstractItemModel* rows = frame.list().model();
    for (int row = 0; row < rows->rowCount(); ++row)
      if (rows->index(row, 0).data().toString().endsWith(name)) return row;
    return -1;
  }

  static void focusRow(ui::CMainFrame& frame, const QString& name) {
    const int row = rowOf(frame, name);
    ASSERT_GE(row, 0) << name.toStdString();
    frame.list().setCurrentIndex(frame.list().model()->index(row, 0));
  }

  static ui::PreviewPane& previewOf(ui::CMainFrame& frame) { return *frame.previewPane(); }

  // Whether the engine shows a viewer for the file whose name ends with `name`.
  static bool previewing(ui::PreviewPane& pane, const char* name) {
    return pane.engine().viewer() != nullptr && QString::fromStdString(pane.engine().title()).endsWith(name);
  }
};

TEST_F(PreviewPaneTest, FocusingADeletedJpegShowsItDocked) {
  ui::CMainFrame frame(app_);
  openFixture(frame);
  ui::PreviewPane& pane = previewOf(frame);
  EXPECT_TRUE(pane.dockedHost()->isVisible());
  EXPECT_FALSE(pane.floatingHost()->isVisible());
  focusRow(frame, "hoto.jpg");
  // The type's name in the caption depends on the machine's MIME database: the file's name does not.
  ASSERT_TRUE(QTest::qWaitFor([&] { return previewing(pane, "hoto.jpg"); }, 10000)) << pane.engine().info();
  EXPECT_TRUE(QString::fromStdString(pane.engine().title()).endsWith("hoto.jpg"));
  QWidget* viewer = pane.engine().viewer()->window();
  EXPECT_EQ(viewer->parentWidget(), pane.dockedHost());
  EXPECT_EQ(viewer->objectName(), "5928");
  if (const char* shot = std::getenv("BRAVIK_PREVIEW_SCREENSHOT")) {
    frame.resize(1100, 720);
    QTest::qWait(500);
    frame.grab().save(QString::fromUtf8(shot));
  }
  EXPECT_TRUE(pane.dockedHost()->captionText().startsWith("Preview: "));
  EXPECT_TRUE(pane.dockedHost()->captionText().contains("hoto.jpg")) << pane.dockedHost()->captionText().toStdString();

  // A folder row, or no file, closes the preview as long after.
  frame.list().setCurrentIndex(QModelIndex());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane.engine().viewer() == nullptr; }, 5000));
  EXPECT_EQ(pane.dockedHost()->emptyText().toStdString(), "Select a file to preview it.");
}

TEST_F(PreviewPaneTest, MovingTheFocusQuicklyPreviewsOnlyTheLastFile) {
  ui::CMainFrame frame(app_);
  openFixture(frame);
  ui::PreviewPane& pane = previewOf(frame);
  // The floating window's title follows every file the engine previews, shown or not.
  QStringList titles;
  const auto watching = QObject::connect(pane.floatingHost(), &QWidget::windowTitleChanged,
                                         [&titles](const QString& title) { titles.push_back(title); });
  for (const char* name : {"hoto.jpg", "nim.gif", "etter.doc", "one.wav", "hoto.jpg", "aper.pdf"}) {
    focusRow(frame, name);
    QTest::qWait(30);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return previewing(pane, "aper.pdf"); }, 15000)) << pane.engine().info();
  for (const QString& title : titles)
    EXPECT_TRUE(title == "Preview" || title.contains("aper.pdf")) << title.toStdString();
  QObject::disconnect(watching);  // the window outlives the list: it closes with the frame
}

TEST_F(PreviewPaneTest, SwitchingToTheFloatingWindowKeepsTheViewer) {
  ui::CMainFrame frame(app_);
  openFixture(frame);
  ui::PreviewPane& pane = previewOf(frame);
  focusRow(frame, "nim.gif");
  ASSERT_TRUE(QTest::qWaitFor([&] { return previewing(pane, "nim.gif"); }, 10000));
  peekplug::Viewer* viewer = pane.engine().viewer();

  frame.runCommand(ui::CmdPreviewInside);
  EXPECT_TRUE(app_.guiState.bPreviewOutside());
  EXPECT_EQ(pane.engine().viewer(), viewer);
  EXPECT_EQ(viewer->window()->parentWidget(), pane.floatingHost());
  EXPECT_TRUE(pane.floatingHost()->isVisible());
  EXPECT_FALSE(pane.dockedHost()->isVisible());
  EXPECT_TRUE(pane.floatingHost()->windowTitle().contains("nim.gif"));
  EXPECT_FALSE(frame.action(ui::CmdPreviewInside)->isChecked());

  // A double-click on the floating host brings it back; the close button's command hides it.
  QTest::mouseDClick(pane.floatingHost(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_FALSE(app_.guiState.bPreviewOutside());
  EXPECT_EQ(viewer->window()->parentWidget(), pane.dockedHost());
  frame.runCommand(ui::CmdShowPreview);
  EXPECT_FALSE(app_.guiState.bPreviewVisible());
  EXPECT_FALSE(pane.dockedHost()->isVisible());
  EXPECT_FALSE(viewer->window()->isVisible());
  frame.runCommand(ui::CmdShowPreview);
  EXPECT_TRUE(pane.dockedHost()->isVisible());
  EXPECT_TRUE(viewer->window()->isVisible());
}

}  // namespace
}  // namespace bravik::test
