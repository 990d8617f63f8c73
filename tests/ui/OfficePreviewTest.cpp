// Office documents in the preview: the notice of the first one, the button that lets them load,
// and LibreOffice's rendering of a document it wrote itself (when LibreOffice is installed).
#include <QAbstractItemModel>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "app/Startup.h"
#include "preview/LibreOfficeConversion.h"
#include "preview/OfficeViewer.h"
#include "preview/PeekplugLibrary.h"
#include "preview/PreviewEngine.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "tests/support/Fixtures.h"
#include "tests/ui/MainWindowTestSupport.h"
#include "ui/CFilesListView.h"
#include "ui/CFilesTreeView.h"
#include "ui/CMainFrame.h"
#include "ui/PreviewPane.h"

namespace bravik::test {
namespace {

// The office document's bytes for the viewer.
class BytesSource : public peekplug::Source {
 public:
  // Takes the whole document by value, and every read is served from this vector, so the source's
  // size is fixed when it is built.
  explicit BytesSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t size() const override { return bytes_.size(); }
  // Joins the two 32-bit halves into one 64-bit offset, e.g. high 1 and low 16 give 4294967312. An
  // offset at or past the end reads 0 bytes, and a read that crosses the end is cut short, so 100
  // bytes asked for at size minus 10 copy 10.
  std::uint32_t read(std::uint32_t low, std::uint32_t high, std::uint32_t length, void* buffer) override {
    const std::uint64_t offset = (static_cast<std::uint64_t>(high) << 32) | low;
    if (offset >= bytes_.size()) return 0;
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(length, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
  }
  // Fixed sector and cluster sizes; read does not use them.
  std::uint32_t bytesPerSector() const override { return 512; }
  std::uint32_t bytesPerCluster() const override { return 4096; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Looks up a resource text by id, so the checks compare against whatever the resources hold rather
// than against literal strings.
QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

class OfficePreviewTest : public MainWindowTest {
 protected:
  // Shows the preview docked in the main window, so the office viewer is created inside the
  // frame's pane.
  void SetUp() override {
    MainWindowTest::SetUp();
    app_.guiState.setBPreviewVisible(true);
    app_.guiState.setBPreviewOutside(false);
  }
};

TEST_F(OfficePreviewTest, TheFirstOfficeDocumentAsksAndTheButtonLetsEveryLaterOneLoad) {
  ui::CMainFrame frame(app_);
  const std::filesystem::path image = unpackFixture("carve-fat", dir_);
  ASSERT_FALSE(image.empty());
  analyse(frame, image);
  frame.tree().selectItem(ui::treeItemOf(frame.tree().topLevelItem(0)));
  QAbstractItemModel* rows = frame.list().model();
  int doc = -1;
  // Polls because the list fills after the analysis. Rows are matched by the end of their name,
  // since the carve-fat fixture's deleted entries have lost their first letter, and the last match
  // is kept.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (int row = 0; row < rows->rowCount(); ++row)
      if (rows->index(row, 0).data().toString().endsWith("etter.doc")) doc = row;
    return doc >= 0;
  }, 5000));
  // Precondition: a fresh context has office previews off, which is what makes the viewer show the
  // notice and the button instead of loading.
  ASSERT_FALSE(app_.settings.officePreviewAllowed());
  frame.list().setCurrentIndex(rows->index(doc, 0));

  preview::PreviewEngine& engine = frame.previewPane()->engine();
  // Focusing the row starts the preview asynchronously. The first viewer is kept so it can be told
  // apart from the one created after the click.
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.viewer() != nullptr; }, 10000));
  auto* first = dynamic_cast<preview::OfficeViewer*>(engine.viewer());
  ASSERT_NE(first, nullptr);
  // Assumes the office viewer's window is a COfficeView, whose message label and button are then
  // checked.
  auto* view = static_cast<preview::COfficeView*>(first->window());
  EXPECT_EQ(view->message()->text(), text(TextId::OfficePreviewNotice));
  EXPECT_TRUE(view->button()->isVisible());
  EXPECT_EQ(view->button()->text(), text(TextId::ShowOfficePreview));

  // The click both stores the permission in the settings and makes the engine preview the same
  // file again with a new viewer.
  QTest::mouseClick(view->button(), Qt::LeftButton);
  EXPECT_TRUE(app_.settings.officePreviewAllowed());
  // The same file is previewed again, now loaded: LibreOffice at work, or the reason it cannot.
  ASSERT_TRUE(QTest::qWaitFor([&] { return engine.viewer() != nullptr && engine.viewer() != first; }, 10000));
  auto* loaded = static_cast<preview::COfficeView*>(engine.viewer()->window());
  EXPECT_FALSE(loaded->button()->isVisible());
  // Without LibreOffice the loaded view must explain why. With LibreOffice installed, only the
  // hidden button is checked, and the next test covers the conversion.
  if (preview::libreOfficeProgram().isEmpty()) {
    EXPECT_EQ(loaded->message()->text(), text(TextId::OfficeNeedsLibreOffice));
  }
}

TEST_F(OfficePreviewTest, ADocumentLibreOfficeWroteShowsItsFirstPage) {
  const QString program = preview::libreOfficeProgram();
  if (program.isEmpty())
    GTEST_SKIP() << "LibreOffice (soffice or libreoffice) is not installed: the office preview has nothing to "
                    "convert documents with";
  // LibreOffice writes the DOC itself, from a line of text.
  writeFile(dir_ / "letter.txt", {'D', 'e', 'a', 'r', ' ', 'r', 'e', 'a', 'd', 'e', 'r', '\n'});
  // Converts the text file into a Word 97 document in the temp dir. The wait allows up to 120 s,
  // and the size check rejects a result of 16 bytes or fewer.
  QProcess convert;
  convert.start(program, {"--headless", "--convert-to", "doc:MS Word 97", "--outdir",
                          QString::fromStdString(dir_.path().string()),
                          QString::fromStdString((dir_ / "letter.txt").string())});
  ASSERT_TRUE(convert.waitForFinished(120000));
  const std::vector<std::uint8_t> doc = readFile(dir_ / "letter.doc");
  ASSERT_GT(doc.size(), 16u);

  // Allowing office previews first lets the viewer convert at once instead of waiting for the
  // button, as in the first test.
  app_.settings.setOfficePreviewAllowed(true);
  // A standalone engine and viewer outside any main window, drawing into a 600 by 800 host whose
  // rectangle is passed to create.
  preview::PreviewEngine engine(preview::PeekplugLibrary::instance(), app_.guiState, app_.settings);
  QWidget host;
  host.resize(600, 800);
  preview::OfficeViewer viewer(engine, app_.settings);
  // The viewer reads the converted document through this source, created with the kind
  // kOfficeKind.
  auto* source = new BytesSource(doc);
  std::uint32_t error = 0;
  ASSERT_TRUE(viewer.create(&engine, &host, {0, 0, 600, 800}, source, peekplug::kOfficeKind, &error));
  auto* view = static_cast<preview::COfficeView*>(viewer.window());
  // The wait also ends on the conversion-failed message, so a failed conversion fails the next
  // check at once rather than after the 120 s limit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->page().isNull() || view->message()->text() ==
                                                                           text(TextId::OfficeConversionFailed); },
                              120000));
  EXPECT_FALSE(view->page().isNull());
}

}  // namespace
}  // namespace bravik::test
