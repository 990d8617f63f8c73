// Sector viewer windows on the bundled sample: on its NTFS volume (go to, find text and bytes,
// find next, copy, a cancelled search, the placement kept) and on one found file opened from the
// main window's file list; the window's answers agree with the search engine's.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "app/FileViewSource.h"
#include "app/VolumeOpening.h"
#include "app/VolumeViewSource.h"
#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "io/ImageInfo.h"
#include "io/SectorFind.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"
#include "tests/support/MemoryViewSource.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/AnimatedSearchDialog.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CMainFrame.h"
#include "ui/CSectorView.h"
#include "ui/CSectorsViewFrame.h"
#include "ui/FileListModel.h"
#include "ui/SectorViewerOpening.h"
#include "ui/ViewerList.h"

namespace bravik {
namespace {

std::vector<ui::CSectorsViewFrame*> openViewers() {
  std::vector<ui::CSectorsViewFrame*> viewers;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* viewer = qobject_cast<ui::CSectorsViewFrame*>(widget)) viewers.push_back(viewer);
  return viewers;
}

class SectorViewerTest : public test::MainWindowTest {
 protected:
  void SetUp() override {
    test::MainWindowTest::SetUp();
    sample_ = unpackSample();
    ASSERT_TRUE(std::filesystem::exists(sample_));
    prompter_.fileExistsAnswer = FileExistsAnswer::Skip;
    setPrompter(&prompter_);
  }
  void TearDown() override {
    ui::ViewerList::instance().CloseAllViewers();
    test::MainWindowTest::TearDown();
  }
  Ref<SourceInfo> sampleVolume() {
    const OpenedSource opened = openImageVolume(makeRef<ImageInfo>(sample_.string(), "ntfs-lastaccess.raw"), 0xFFFF);
    return opened.descriptor;
  }

  std::filesystem::path sample_;
};

TEST_F(SectorViewerTest, VolumeViewerGoesToFindsAndCopies) {
  Ref<SourceInfo> volume = sampleVolume();
  ASSERT_TRUE(volume);
  ui::CSectorsViewFrame* viewer = ui::openVolumeViewer(&app_, volume.get());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->windowTitle().toStdString(), volume->DisplayName());
  EXPECT_EQ(ui::ViewerList::instance().count(), 1u);
  ASSERT_NE(viewer->source(), nullptr);
  EXPECT_EQ(viewer->source()->SectorSize(), 512u);
  EXPECT_GE(viewer->view()->viewport()->width(), viewer->view()->ContentWidth());

  // Go to: hexadecimal, relative, past the end.
  EXPECT_TRUE(viewer->goTo("200h"));
  EXPECT_EQ(viewer->view()->Caret(), 0x200u);
  EXPECT_EQ(viewer->statusText().toStdString(), formatText(resourceText(TextId::SectorStatusOffsetSector), {0x200ull, 1ull}));
  EXPECT_TRUE(viewer->goTo("+10"));
  EXPECT_EQ(viewer->view()->Caret(), 0x20Au);
  EXPECT_FALSE(viewer->goTo(""));
  EXPECT_TRUE(viewer->goTo("ffffffffffh"));
  EXPECT_EQ(viewer->view()->Caret(), viewer->source()->TotalSize() - 1);

  // Find the boot sector's OEM name from the start, then the next "FILE0" record twice: the
  // window's answers are the engine's.
  viewer->goTo("0");
  ASSERT_TRUE(viewer->find(textPattern("ntfs", false, false)));
  EXPECT_EQ(viewer->view()->Caret(), 3u);
  EXPECT_EQ(viewer->view()->model().selectionCount(), 4u);
  if (const char* shot = std::getenv("BRAVIK_SECTOR_SCREENSHOT")) {
    // As wide as the rows, scrolled to the top so that the boot sector's header band shows.
    viewer->resize(viewer->view()->ContentWidth() + viewer->width() - viewer->view()->viewport()->width() + 8, 560);
    QTest::qWait(300);
    viewer->view()->verticalScrollBar()->setValue(0);
    QTest::qWait(100);
    viewer->grab().save(QString::fromUtf8(shot));
  }
  const std::atomic<bool> running{false};
  const std::uint64_t first = findInSource(*viewer->source(), hexPattern("46 49 4c 45 30"), 0, running);
  ASSERT_NE(first, kNotFound);
  ASSERT_TRUE(viewer->find(hexPattern("46 49 4c 45 30")));
  EXPECT_EQ(viewer->view()->Caret(), first);
  viewer->findNext();
  EXPECT_EQ(viewer->view()->Caret(), findInSource(*viewer->source(), hexPattern("46 49 4c 45 30"), first + 1, running));

  // Copy the selection as a dump, then as text.
  viewer->view()->CopySelection();
  const QString dump = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(dump.contains("46 49 4C 45 30")) << dump.toStdString();
  EXPECT_TRUE(dump.contains("FILE0"));
  QTest::keyClick(viewer->view(), Qt::Key_Tab);
  viewer->view()->CopySelection();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "FILE0");

  // Not found: told once.
  prompter_.shown.clear();
  EXPECT_FALSE(viewer->find(textPattern("no such text in the sample volume", true, false)));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown.front(), resourceText(TextId::PatternNotFound));

  // Closing stores the placement.
  viewer->move(70, 80);
  viewer->close();
  QApplication::processEvents();
  EXPECT_EQ(ui::ViewerList::instance().count(), 0u);
  EXPECT_EQ(app_.guiState.cpdSectorsWP().length, WindowPlacementRecord::kSize);
}

// A source whose reads wait, so that the search is still running when its dialog is closed.
class SlowSource final : public SectorViewSource {
 public:
  std::uint64_t TotalSize() const override { return 1ull << 40; }
  std::uint32_t SectorSize() const override { return 512; }
  std::uint32_t ClusterSize() const override { return 4096; }

 protected:
  std::uint32_t readAt(std::uint64_t, std::uint32_t count, void* buffer) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::memset(buffer, 0, count);
    return count;
  }
};

TEST_F(SectorViewerTest, ClosingTheSearchDialogCancelsTheSearch) {
  ui::CSectorsViewFrame* viewer = ui::ViewerList::instance().OpenViewer(&app_);
  viewer->SetSource(Ref<SectorViewSource>::adopt(new SlowSource));
  viewer->show();
  viewer->goTo("100");
  QTimer::singleShot(300, [] {
    if (auto* dialog = qobject_cast<ui::AnimatedSearchDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  prompter_.shown.clear();
  EXPECT_FALSE(viewer->find(textPattern("needle", false, false)));
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_EQ(viewer->view()->Caret(), 100u);
  EXPECT_EQ(viewer->view()->model().selectionCount(), 1u);  // the go-to's one byte, left as it was
}

TEST_F(SectorViewerTest, PatternEndingOnTheLastByteIsFound) {
  std::vector<std::uint8_t> bytes(5000, 'x');
  std::memcpy(bytes.data() + 4996, "tail", 4);
  ui::CSectorsViewFrame* viewer = ui::ViewerList::instance().OpenViewer(&app_);
  viewer->SetSource(test::MemoryViewSource::make(bytes, 512));
  viewer->goTo("4996");
  EXPECT_TRUE(viewer->find(textPattern("tail", true, false)));
  EXPECT_EQ(viewer->view()->Caret(), 4996u);
  viewer->goTo("4997");
  EXPECT_FALSE(viewer->find(textPattern("tail", true, false)));
}

TEST_F(SectorViewerTest, FileListOpensAViewerOnAFoundFile) {
  ui::CMainFrame frame(app_);
  analyse(frame, sample_);
  // The root folder's first file with content.
  frame.tree().selectItem(ui::treeItemOf(frame.tree().topLevelItem(0)));
  auto* rows = qobject_cast<ui::FileListModel*>(frame.list().model());
  ASSERT_NE(rows, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
  int chosen = -1;
  for (int row = 0; row < rows->rowCount() && chosen < 0; ++row)
    if (!rows->row(row).isFolder() && rows->row(row).size > 0) chosen = row;
  ASSERT_GE(chosen, 0);
  const ui::ListRow file = rows->row(chosen);
  emit frame.list().sectorViewerRequested(static_cast<std::uint32_t>(file.folderId), file.fileId);
  const std::vector<ui::CSectorsViewFrame*> viewers = openViewers();
  ASSERT_EQ(viewers.size(), 1u);
  ASSERT_NE(viewers.front()->source(), nullptr);
  EXPECT_EQ(viewers.front()->source()->TotalSize(), file.size);
  EXPECT_TRUE(viewers.front()->windowTitle().endsWith(QString::fromStdString(file.name)));
  // A second viewer on the volume is independent; closing the main window closes both.
  QAction* volumeCommand = frame.findChild<QAction*>("32826");
  ASSERT_NE(volumeCommand, nullptr);
  volumeCommand->trigger();
  EXPECT_EQ(openViewers().size(), 2u);
  frame.close();
  QApplication::processEvents();
  EXPECT_EQ(openViewers().size(), 0u);
}

}  // namespace
}  // namespace bravik
