/*
 * Exercises disk image creation from three directions: the main window's create-disk-image command
 * with its modal dialogs answered by timers, direct calls to writeDiskImageTo, and a Cancel
 * clicked in the progress dialog of a long write. The fixture starts the application with its
 * configuration directory inside a temporary folder and unpacks a gzipped FAT12 sample for each
 * test. AnsweringPrompter takes the place of the window's message boxes, so each test can check
 * which texts were shown. TearDown removes the prompter and the environment variable, so no later
 * test inherits them.
 */
#include "ui/DiskImageCreation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/Startup.h"
#include "base/Prompter.h"
#include "io/ImageContent.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"
#include "ui/CMainFrame.h"
#include "ui/CommandIds.h"
#include "ui/DriveDialog.h"
#include "ui/ImageProgressDialog.h"

namespace bravik::test {
namespace {

// Answers Yes (or OK) to every message box and keeps the texts.
class AnsweringPrompter : public Prompter {
 public:
  // Boxes with only an OK button get Ok and all others get Yes, so the question about deleting a
  // partial image is answered Yes; the cancel test relies on that when it expects the target to be
  // gone.
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon, MessageButtons buttons) override {
    shown.push_back(text);
    return buttons == MessageButtons::Ok ? PromptAnswer::Ok : PromptAnswer::Yes;
  }
  void showReport(const std::string&, const std::string&) override {}
  FileExistsAnswer fileExists(const std::string&) override { return FileExistsAnswer::Skip; }
  std::vector<std::string> shown;
};

// Reads the image through openImageContent rather than as a raw file, so a compressed image comes
// back as the content it holds. It returns an empty vector if the image won't open or the read
// comes up short, and that empty vector can never equal the non-empty sample.
std::vector<char> contentOf(const std::filesystem::path& image) {
  ResultCode error = 0;
  std::unique_ptr<platform::ReadOnlyDevice> device = openImageContent(image.string(), error);
  if (!device) return {};
  std::vector<char> bytes(device->sizeBytes());
  ResultCode readError = 0;
  if (device->readAt(0, bytes.data(), bytes.size(), readError) != static_cast<std::int64_t>(bytes.size())) return {};
  return bytes;
}

// Returns raw file bytes, or an empty vector when the size can't be read, for example because the
// file does not exist.
std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::vector<char> bytes(size);
  std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

class DiskImageCreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before startUp is called, so the application's settings for this test live under the
    // temporary folder.
    setenv("BRAVIK_CONFIG_DIR", (dir_ / "config").c_str(), 1);
    const char* argv[] = {"bravik"};
    ASSERT_TRUE(startUp(app_, 1, argv));
    app_.settings.setBShowTips(false);
    sample_ = dir_ / "fat12.img";
    // Each test works on its own decompressed copy; the refusal test checks that this copy is left
    // unchanged.
    ASSERT_TRUE(gunzipTo(dataDir() / "fat12-files.gz", sample_));
  }
  void TearDown() override {
    setPrompter(nullptr);
    unsetenv("BRAVIK_CONFIG_DIR");
  }

  // The window installs its own message boxes; the test answers them instead.
  void answerPrompts() { setPrompter(&prompter_); }

  ui::ImageCommandContext context(ui::CMainFrame& frame) {
    return {&frame, frame.controller(), frame.devices(), app_.settings, nullptr};
  }

  TempDir dir_;
  ApplicationContext app_;
  AnsweringPrompter prompter_;
  std::filesystem::path sample_;
};

TEST_F(DiskImageCreationTest, TheCommandChoosesTheDriveAndTheFileAndWritesTheImage) {
  ui::CMainFrame frame(app_);
  answerPrompts();
  Ref<SourceInfo> source = frame.devices().AddImage(sample_.string());
  ASSERT_TRUE(source);
  const std::filesystem::path target = dir_ / "out" / "copy";
  std::filesystem::create_directories(target.parent_path());
  // The drive dialog (preselecting the image), then the save dialog, which names the file.
  bool driveDialogShown = false, saveDialogShown = false;
  // The dialogs are modal and runCommand blocks until they close, so a repeating timer polls every
  // 20 ms from inside their event loops and answers whichever dialog is on top.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* drives = qobject_cast<ui::DriveDialog*>(modal);
    // The window's own drive selection at start is not what this test is about.
    if (drives && drives->windowTitle().toStdString() != resourceText(TextId::ChooseDriveToImage)) {
      drives->reject();
    } else if (drives) {
      driveDialogShown = true;
      // The image is preselected, and the button named "1" then accepts the selection.
      drives->preselect(source.get());
      drives->findChild<QPushButton*>("1")->click();
    } else if (auto* save = qobject_cast<QFileDialog*>(modal)) {
      saveDialogShown = true;
      // A name with no suffix, so the test can check which suffix gets appended.
      save->selectFile(QString::fromStdString(target.string()));
      static_cast<QDialog*>(save)->accept();
    }
  });
  answer.start(20);
  // Keeps processing events for up to 5000 ms until the command's action is enabled, and only then
  // runs it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return frame.action(ui::CmdCreateDiskImage)->isEnabled(); }, 5000));
  frame.runCommand(ui::CmdCreateDiskImage);
  answer.stop();
  EXPECT_TRUE(driveDialogShown);
  EXPECT_TRUE(saveDialogShown);
  // If the image is missing, the recorded prompt texts are printed to show why.
  ASSERT_TRUE(std::filesystem::exists(target.string() + ".dsk")) << ::testing::PrintToString(prompter_.shown);
  // A bare name gets the plain form's suffix; the folder is remembered for the next image.
  EXPECT_EQ(fileBytes(target.string() + ".dsk"), fileBytes(sample_));
  // The stored path is the target's folder, not the file itself.
  EXPECT_EQ(app_.settings.strLastDiscImagePath(), target.parent_path().string());
  EXPECT_TRUE(prompter_.shown.empty());
  EXPECT_TRUE(frame.action(ui::CmdCreateDiskImage)->isEnabled());
}

TEST_F(DiskImageCreationTest, ACompressedImageReadsBackAsTheSourceAndTheSourceItselfIsRefused) {
  ui::CMainFrame frame(app_);
  answerPrompts();
  Ref<SourceInfo> source = frame.devices().AddImage(sample_.string());
  const std::filesystem::path compressed = dir_ / "sample.cdsk";
  // The ".cdsk" target is the compressed form; contentOf decompresses it for comparison with the
  // sample.
  EXPECT_TRUE(ui::writeDiskImageTo(context(frame), source, compressed.string()));
  EXPECT_EQ(contentOf(compressed), fileBytes(sample_));
  EXPECT_TRUE(prompter_.shown.empty());
  // The progress dialog is gone once the writing has ended.
  for (QWidget* widget : QApplication::topLevelWidgets())
    EXPECT_FALSE(qobject_cast<ui::ImageProgressDialog*>(widget) && widget->isVisible());

  const std::vector<char> before = fileBytes(sample_);
  // Writing over the source's own file is refused. Exactly one message naming the path is shown,
  // and the source bytes stay the same.
  EXPECT_FALSE(ui::writeDiskImageTo(context(frame), source, sample_.string()));
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_NE(prompter_.shown[0].find(sample_.string()), std::string::npos);
  EXPECT_EQ(fileBytes(sample_), before);
}

TEST_F(DiskImageCreationTest, CancelInTheProgressDialogStopsTheWritingAndThePartialImageIsDeletedOnYes) {
  // A sparse source large enough that the writing is still running when Cancel is clicked.
  const std::filesystem::path large = dir_ / "large.raw";
  { std::ofstream(large, std::ios::binary); }
  // 8ull << 30 is 8,589,934,592 bytes. The file is created by resizing, not writing, so the write
  // takes long enough to be cancelled midway.
  std::filesystem::resize_file(large, 8ull << 30);
  ui::CMainFrame frame(app_);
  answerPrompts();
  Ref<SourceInfo> source = frame.devices().AddImage(large.string());
  const std::filesystem::path target = dir_ / "large.cdsk";
  bool cancelled = false;
  QTimer cancel;
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<ui::ImageProgressDialog*>(widget);
      // Once a first chunk is in the image, so that a partial image is left to ask about.
      if (progress && progress->isVisible() && progress->value() > 0 && !cancelled) {
        cancelled = true;
        // The first push button found in the progress dialog is taken to be Cancel.
        progress->findChild<QPushButton*>()->click();
      }
    }
  });
  cancel.start(50);
  // The write returns false when cancelled. The prompter answers Yes to the delete question, so
  // the target file is removed.
  EXPECT_FALSE(ui::writeDiskImageTo(context(frame), source, target.string()));
  cancel.stop();
  EXPECT_TRUE(cancelled);
  ASSERT_EQ(prompter_.shown.size(), 1u);
  EXPECT_EQ(prompter_.shown[0], resourceText(TextId::DeletePartialImage));
  EXPECT_FALSE(std::filesystem::exists(target));
  // By the time writeDiskImageTo returns, the controller's worker has stopped.
  EXPECT_FALSE(frame.controller().workerRunning());
}

}  // namespace
}  // namespace bravik::test
