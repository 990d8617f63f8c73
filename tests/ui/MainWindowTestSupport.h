#pragma once
// What the main window's GUI tests share: a prompter that answers every message box without
// showing it, and a fixture with a fresh settings folder and the program started as at a
// user's first run (no tips, no question to save the analysis on closing).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/ApplicationContext.h"
#include "app/Startup.h"
#include "base/Prompter.h"
#include "fs/AnalyzerFactory.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "services/ResourceLibrary.h"
#include "tests/support/Fixtures.h"
#include "ui/CMainFrame.h"
#include "ui/CFilesTreeView.h"
#include "ui/RecoverDialog.h"

namespace bravik::test {

// Answers a Yes/No/Cancel question with `yesNoCancel`, a Yes/No one with `yesNo`, any other box
// with OK, and a file that exists already with `fileExistsAnswer`; keeps every text shown.
// `asked` runs as each box shows, so a test can look at the window behind it.
class RecordingPrompter : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon,
                          MessageButtons buttons) override {
    shown.push_back(text);
    if (asked) asked();
    if (buttons == MessageButtons::YesNoCancel) return yesNoCancel;
    return buttons == MessageButtons::YesNo ? yesNo : PromptAnswer::Ok;
  }
  void showReport(const std::string& text, const std::string&) override { reports.push_back(text); }
  FileExistsAnswer fileExists(const std::string& text) override {
    existing.push_back(text);
    return fileExistsAnswer;
  }
  // Whether the text `id` was shown in a message box.
  bool told(std::uint32_t id) const { return std::find(shown.begin(), shown.end(), resourceText(id)) != shown.end(); }
  void answerQuestionsWith(PromptAnswer answer) { yesNo = yesNoCancel = answer; }

  PromptAnswer yesNo = PromptAnswer::Yes;
  PromptAnswer yesNoCancel = PromptAnswer::Yes;
  FileExistsAnswer fileExistsAnswer = FileExistsAnswer::RenameAll;
  std::function<void()> asked;
  std::vector<std::string> shown;
  std::vector<std::string> reports;
  std::vector<std::string> existing;
};

// The first item of `tree` whose first column reads `name`.
inline QTreeWidgetItem* findTreeItem(QTreeWidget& tree, const QString& name) {
  for (QTreeWidgetItemIterator it(&tree); *it; ++it)
    if ((*it)->text(0) == name) return *it;
  return nullptr;
}

class MainWindowTest : public ::testing::Test {
 protected:
  static constexpr int kAnalysisLimitMs = 120000;

  void SetUp() override {
    setenv("BRAVIK_CONFIG_DIR", (dir_ / "config").c_str(), 1);
    const char* argv[] = {"bravik"};
    ASSERT_TRUE(startUp(app_, 1, argv));
    app_.settings.setBShowTips(false);
    app_.settings.setBShowAskSaveRecoverySession(false);
  }
  void TearDown() override {
    // A test may replace the NTFS analyser; the next ones get the real one.
    registerAnalyser(FsNtfs, [] { return std::make_unique<NtfsAnalyzer>(); });
    setPrompter(nullptr);
    unsetenv("BRAVIK_CONFIG_DIR");
  }

  // The bundled sample volume, unpacked into the test's folder.
  std::filesystem::path unpackSample() {
    const auto sample = dir_ / "ntfs-lastaccess.raw";
    if (!std::filesystem::exists(sample)) {
      EXPECT_TRUE(gunzipTo(samplesDir() / "windows-ntfs" / "ntfs-lastaccess.raw.gz", sample));
    }
    return sample;
  }

  // Opens `image` at start, with the window's message boxes answered by prompter_, and waits
  // until its analysis (and any deep analysis) has ended.
  void analyse(ui::CMainFrame& frame, const std::filesystem::path& image) {
    // The window installs its own message boxes; the test answers them instead.
    setPrompter(&prompter_);
    bool ended = false;
    QObject::connect(&frame, &ui::CMainFrame::analysisEnded, [&ended] { ended = true; });
    frame.setStartupImage(image.string());
    frame.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, kAnalysisLimitMs));
    ASSERT_GT(frame.tree().topLevelItemCount(), 0);
  }

  // Accepts the recover dialog, when it opens, into `folder`, with or without the folder
  // structure.
  static void acceptRecoverDialog(const std::filesystem::path& folder, bool structure) {
    QTimer::singleShot(0, [folder, structure] {
      auto* dialog = qobject_cast<ui::RecoverDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QLineEdit*>("outputFolder")->setText(QString::fromStdString(folder.string()));
      if (structure) dialog->findChild<QCheckBox*>("structure")->setChecked(true);
      dialog->accept();
    });
  }

  TempDir dir_;
  ApplicationContext app_;
  RecordingPrompter prompter_;
};

}  // namespace bravik::test
