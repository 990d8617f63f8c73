#include "ui/CMainFrame.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <cstdlib>
#include <map>
#include <iostream>
#include <filesystem>

#include "app/ResourceLibrary.h"
#include "app/Startup.h"
#include "ui/BusyStatusBar.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/RecoverDialog.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

constexpr int kAnalysisLimitMs = 120000;

// Answers every message box with its first button and keeps the texts.
class RecordingPrompter : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon,
                          MessageButtons buttons) override {
    shown.push_back(text);
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? PromptAnswer::Yes
                                                                                       : PromptAnswer::Ok;
  }
  void showReport(const std::string& text, const std::string&) override { reports.push_back(text); }
  std::vector<std::string> shown;
  std::vector<std::string> reports;
};

// A main window over a fresh settings folder, with the bundled sample disk to open.
class MainFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("BRAVIK_CONFIG_DIR", (dir_ / "config").c_str(), 1);
    const char* argv[] = {"bravik"};
    ASSERT_TRUE(startUp(app_, 1, argv));
    app_.settings.setBShowTips(false);
    sample_ = dir_ / "ntfs-lastaccess.raw";
    ASSERT_TRUE(gunzipTo(samplesDir() / "windows-ntfs" / "ntfs-lastaccess.raw.gz", sample_));
  }
  void TearDown() override {
    setPrompter(nullptr);
    unsetenv("BRAVIK_CONFIG_DIR");
    for (const std::string& text : prompter_.shown) std::cout << "message: " << text << "\n";
  }

  // Opens the sample and waits until its analysis (and any deep analysis) has ended.
  void analyseSample(ui::CMainFrame& frame) {
    setPrompter(&prompter_);
    bool ended = false;
    QObject::connect(&frame, &ui::CMainFrame::analysisEnded, [&ended] { ended = true; });
    frame.setStartupImage(sample_.string());
    frame.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kAnalysisLimitMs));
    EXPECT_FALSE(frame.controller().workerRunning());
    EXPECT_GT(frame.tree().topLevelItemCount(), 0);
  }

  static QTreeWidgetItem* findFolder(ui::CFilesTreeView& tree, const QString& name) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
      if ((*it)->text(0) == name) return *it;
    }
    return nullptr;
  }

  RecordingPrompter prompter_;
  TempDir dir_;
  ApplicationContext app_;
  std::filesystem::path sample_;
};

TEST_F(MainFrameTest, AnalysesTheSampleAndListsItsDeletedFilesWithChances) {
  ui::CMainFrame frame(app_);
  analyseSample(frame);
  ASSERT_NE(findFolder(frame.tree(), "test"), nullptr);
  // The sample's deleted entries are the stale copies of metafiles the record search finds.
  QTreeWidgetItem* folder = findFolder(frame.tree(), "Metafiles");
  ASSERT_NE(folder, nullptr);
  frame.tree().selectItem(ui::treeItemOf(folder));
  QAbstractItemModel* rows = frame.list().model();
  ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0; }, 5000));
  std::map<QString, QString> chances;
  std::map<QString, QString> sizes;
  for (int row = 0; row < rows->rowCount(); ++row) {
    const QString name = rows->index(row, 0).data().toString();
    if (const QString chance = rows->index(row, 3).data().toString(); !chance.isEmpty()) chances[name] = chance;
    sizes[name] = rows->index(row, 1).data().toString();
  }
  EXPECT_EQ(chances["$MFT"], "Poor");
  EXPECT_EQ(chances["$Volume"], "Good");
  EXPECT_EQ(sizes["$MFT"], "0.25MB");
  EXPECT_EQ(sizes["$AttrDef"], "2.50KB");
  EXPECT_FALSE(frame.status().busy());
  // The analysis's only problem is the missing signature library of the deep analysis: the
  // reports shown are there for it.
  ASSERT_FALSE(prompter_.reports.empty());
  for (const std::string& report : prompter_.reports)
    EXPECT_NE(report.find(resourceText(61276).substr(0, 40)), std::string::npos) << report;

  if (const char* shot = std::getenv("BRAVIK_SCREENSHOT")) {
    frame.resize(1100, 640);
    QTest::qWait(300);
    frame.grab().save(QString::fromUtf8(shot));
  }
}

}  // namespace
}  // namespace bravik::test
