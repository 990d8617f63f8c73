// The plug-in's viewers on the signature library's sample files, damaged copies of them, a
// sparse 2 GB text file and an empty file; and the plug-in's exports.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "peekplug/HexViewer.h"
#include "peekplug/ImageCanvas.h"
#include "peekplug/ImageViewer.h"
#include "peekplug/PdfViewer.h"
#include "peekplug/RichTextViewer.h"
#include "peekplug/TextViewer.h"
#include "peekplug/ViewerTable.h"
#include "peekplug/WidgetViewer.h"
#include "tests/peekplug/MemorySource.h"
#include "tests/support/Fixtures.h"

// These are the plug-in's exported C entry points, called here as a host would call them. Preview
// builds a viewer for an id inside a host widget and reports a failure through its last argument.
extern "C" std::int32_t GetDllVersion();
extern "C" peekplug::Viewer* Preview(std::int32_t, void*, QWidget*, const peekplug::Rect*, peekplug::Source*,
                                     std::uint32_t*);

namespace peekplug {
namespace {

using bravik::test::TempDir;

// Runs the event loop until `done` holds or 10 s have passed.
bool waitFor(const std::function<bool()>& done) {
  // Events are pumped in 20 ms slices so that results from viewer threads get delivered. The final
  // done() makes a timeout return false.
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

std::vector<std::uint8_t> sample(const std::string& name) {
  TempDir dir;
  const std::filesystem::path path = dir / name;
  // Samples are stored gzipped and unpacked into a temp dir that is removed on return, after the
  // bytes have been read. A failed unpack returns an empty vector, which callers assert against.
  if (!bravik::test::gunzipTo(bravik::test::dataDir() / "signatures" / (name + ".gz"), path)) return {};
  return bravik::test::readFile(path);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A viewer window inside a host, with its source, as the exports make them.
struct Shown {
  // host is declared before viewer, so the viewer is destroyed first.
  QWidget host;
  std::unique_ptr<Viewer> viewer;
  // Points at the source the viewer now owns; it is valid only while viewer lives.
  test::CountingSource* source = nullptr;
  template <class T>
  T* widget() const {
    // The cast is unchecked, so T must match the viewer id passed to show.
    return static_cast<T*>(viewer->window());
  }
};

std::unique_ptr<Shown> show(ViewerId id, std::unique_ptr<test::CountingSource> source) {
  auto shown = std::make_unique<Shown>();
  shown->host.resize(640, 480);
  shown->source = source.get();
  const Rect rect{0, 0, 640, 480};
  std::uint32_t error = 0;
  shown->viewer.reset(Preview(static_cast<std::int32_t>(id), nullptr, &shown->host, &rect, source.get(), &error));
  // Preview takes over the source only when it returns a viewer. Otherwise the unique_ptr still
  // owns the source and frees it.
  if (shown->viewer) source.release();
  return shown;
}

// A sparse file of 2 GiB at `path` that starts with `head`.
std::filesystem::path sparseTwoGigabytes(const std::filesystem::path& path, const std::string& head) {
  {
    std::ofstream out(path, std::ios::binary);
    out << head;
  }
  // The inner scope closes the stream first. resize_file then extends the file to 2147483648 bytes
  // without writing them, so the rest reads as zeros.
  std::filesystem::resize_file(path, 2ull * 1024 * 1024 * 1024);
  return path;
}

std::string describe(Viewer& viewer) {
  char text[256];
  viewer.description(text, sizeof text);
  return text;
}

TEST(PeekplugExports, AnswerTheirVersionAndRefuseWhatTheyCannotShow) {
  // The failure cases are no source, unknown id 99 and no host. The source lives on the stack
  // because a failed Preview leaves it with the caller.
  EXPECT_EQ(GetDllVersion(), 0x400);
  QWidget host;
  const Rect rect{0, 0, 10, 10};
  std::uint32_t error = 0;
  EXPECT_EQ(Preview(0, nullptr, &host, &rect, nullptr, &error), nullptr);
  EXPECT_EQ(error, kErrorNoSource);
  // On failure the caller keeps the source.
  test::MemorySource source(bytesOf("x"));
  EXPECT_EQ(Preview(99, nullptr, &host, &rect, &source, &error), nullptr);
  EXPECT_EQ(error, kErrorUnknownViewer);
  EXPECT_EQ(Preview(0, nullptr, nullptr, &rect, &source, &error), nullptr);
  EXPECT_EQ(error, kErrorNoHost);
}

TEST(ImageViewerThreads, ShowsEverySampleImage) {
  for (const char* name : {"image-jpeg", "image-jpeg-progressive", "image-png", "image-gif-animated", "image-bmp",
                           "tiff-le-lzw", "tiff-be-plain"}) {
    const std::vector<std::uint8_t> bytes = sample(name);
    ASSERT_FALSE(bytes.empty()) << name;
    auto shown = show(ViewerId::Image, std::make_unique<test::MemorySource>(bytes));
    ASSERT_TRUE(shown->viewer) << name;
    auto* viewer = shown->widget<ImageViewer>();
    // Waiting ends when an image appears or the viewer reports failure.
    ASSERT_TRUE(waitFor([&] { return !viewer->canvas()->image().isNull() || viewer->failed(); })) << name;
    EXPECT_FALSE(viewer->failed()) << name << ": " << viewer->description().toStdString();
    EXPECT_NE(describe(*shown->viewer).find(" x "), std::string::npos) << name;
  }
}

TEST(ImageViewerThreads, DamagedImagesShowTheErrorStateOrWhatDecodes) {
  const std::vector<std::uint8_t> png = sample("image-png");
  const std::vector<std::uint8_t> jpeg = sample("image-jpeg");
  ASSERT_GT(png.size(), 64u);
  ASSERT_GT(jpeg.size(), 64u);
  std::vector<std::uint8_t> garbledPng = png;
  // XORs every seventh byte from 16 on with 0x5A, which leaves the first 16 bytes intact; noHeader
  // changes byte 1. Cut or garbled inputs may partly decode, so only a viewer that failed must say
  // "cannot be shown".
  for (std::size_t i = 16; i < garbledPng.size(); i += 7) garbledPng[i] ^= 0x5A;
  std::vector<std::uint8_t> noHeader = png;
  noHeader[1] = 'X';
  const std::vector<std::vector<std::uint8_t>> damaged = {
      {png.begin(), png.begin() + static_cast<long>(png.size() / 2)},
      {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 3)},
      garbledPng,
      noHeader,
      {},
  };
  for (const std::vector<std::uint8_t>& bytes : damaged) {
    auto shown = show(ViewerId::Image, std::make_unique<test::MemorySource>(bytes));
    ASSERT_TRUE(shown->viewer);
    auto* viewer = shown->widget<ImageViewer>();
    ASSERT_TRUE(waitFor([&] { return !viewer->canvas()->image().isNull() || viewer->failed(); }));
    if (viewer->failed()) {
      EXPECT_NE(viewer->description().indexOf("cannot be shown"), -1);
    }
  }
  // A file that is no image at all fails.
  auto shown = show(ViewerId::Image, std::make_unique<test::MemorySource>(bytesOf("not an image at all")));
  auto* viewer = shown->widget<ImageViewer>();
  ASSERT_TRUE(waitFor([&] { return viewer->failed(); }));
}

TEST(TextViewerThreads, GuessesTheEncoding) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    QString text;
    const char* encoding;
  };
  const Case cases[] = {
      {bytesOf("plain ASCII\nsecond line"), "plain ASCII\nsecond line", "UTF-8"},
      {bytesOf("\xEF\xBB\xBF" "caf\xC3\xA9"), QString::fromUtf8("caf\xC3\xA9"), "UTF-8"},
      {bytesOf("caf\xC3\xA9 \xE2\x82\xAC"), QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"), "UTF-8"},
      {{0xFF, 0xFE, 'h', 0, 'i', 0, 0xAC, 0x20}, QString::fromUtf8("hi\xE2\x82\xAC"), "UTF-16LE"},
      {{0xFE, 0xFF, 0, 'h', 0, 'i'}, "hi", "UTF-16BE"},
      {bytesOf("caf\xE9 na\xEFve"), QString::fromLatin1("caf\xE9 na\xEFve"), "8-bit"},
      {{}, "", "UTF-8"},
  };
  for (const Case& c : cases) {
    auto shown = show(ViewerId::Text, std::make_unique<test::MemorySource>(c.bytes));
    ASSERT_TRUE(shown->viewer);
    auto* viewer = shown->widget<TextViewer>();
    ASSERT_TRUE(waitFor([&] { return viewer->complete(); })) << c.encoding;
    EXPECT_EQ(viewer->edit()->toPlainText(), c.text) << c.encoding;
    EXPECT_NE(describe(*shown->viewer).find(c.encoding), std::string::npos) << describe(*shown->viewer);
  }
}

TEST(TextViewerThreads, OpensASparseTwoGigabyteFileAtOnceAndReadsOnlyWhatItShows) {
  TempDir dir;
  const std::filesystem::path path = sparseTwoGigabytes(dir / "big.txt", "first line of a large file\n");
  QElapsedTimer timer;
  timer.start();
  auto shown = show(ViewerId::Text, std::make_unique<test::FileSource>(path));
  ASSERT_TRUE(shown->viewer);
  shown->host.show();
  auto* viewer = shown->widget<TextViewer>();
  ASSERT_TRUE(waitFor([&] { return viewer->bytesRead() > 0; }));
  // Opening must not read the whole 2 GiB. The view appears in under 5 s, stays incomplete, and
  // has read at most 1 MiB once pending events are handled.
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_TRUE(viewer->edit()->toPlainText().startsWith("first line of a large file\n"));
  EXPECT_FALSE(viewer->complete());
  QApplication::processEvents();
  EXPECT_LE(shown->source->bytesRead.load(), 1024u * 1024u);
}

TEST(HexViewerThreads, ShowsTheVisibleLinesAndReadsOnlyTheirBlocks) {
  TempDir dir;
  const std::filesystem::path path = sparseTwoGigabytes(dir / "big.bin", "Hello, hex view!0123456789");
  auto shown = show(ViewerId::Hex, std::make_unique<test::FileSource>(path));
  ASSERT_TRUE(shown->viewer);
  shown->host.show();
  HexView* view = shown->widget<HexViewer>()->view();
  view->viewport()->repaint();
  ASSERT_TRUE(waitFor([&] { return view->visibleLine(0).contains("48 65"); }));
  EXPECT_EQ(view->visibleLine(0).toStdString(),
            "0000000000  48 65 6C 6C 6F 2C 20 68  65 78 20 76 69 65 77 21  Hello, hex view!");
  EXPECT_EQ(view->visibleLine(1).left(42).toStdString(), "0000000010  30 31 32 33 34 35 36 37  38 39");
  EXPECT_LE(shown->source->bytesRead.load(), 64u * 1024u);
  EXPECT_NE(describe(*shown->viewer).find("2.0 GB"), std::string::npos);
}

TEST(HexViewerThreads, MarksBytesThatCannotBeRead) {
  // A source that claims more than it delivers: the missing bytes show as "??".
  class ShortSource : public test::MemorySource {
   public:
    using MemorySource::MemorySource;
    std::uint64_t size() const override { return 20; }

   protected:
    std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, char* buffer) override {
      constexpr std::uint64_t kHeld = 10;
      if (offset >= kHeld) return 0;
      return MemorySource::readAt(offset, static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kHeld - offset)),
                                  buffer);
    }
  };
  auto shown = show(ViewerId::Hex, std::make_unique<ShortSource>(bytesOf("0123456789")));
  HexView* view = shown->widget<HexViewer>()->view();
  view->resize(600, 400);
  ASSERT_TRUE(waitFor([&] {
    // Asking for the line is what starts the block read, so the request is repeated inside the
    // wait.
    view->visibleLine(0);
    return view->blocksRead() > 0;
  }));
  EXPECT_EQ(view->visibleLine(0).toStdString(),
            "0000000000  30 31 32 33 34 35 36 37  38 39 ?? ?? ?? ?? ?? ??  0123456789??????");
  EXPECT_EQ(view->visibleLine(1).toStdString(), "0000000010  ?? ?? ?? ??                                       ????            ");
}

TEST(PdfViewerThreads, RendersTheFirstPageOrFails) {
  const std::vector<std::uint8_t> pdf = sample("document-pdf");
  ASSERT_FALSE(pdf.empty());
  auto shown = show(ViewerId::Pdf, std::make_unique<test::MemorySource>(pdf));
  auto* viewer = shown->widget<PdfViewer>();
  ASSERT_TRUE(waitFor([&] { return !viewer->canvas()->image().isNull() || viewer->failed(); }));
  EXPECT_FALSE(viewer->failed()) << viewer->description().toStdString();
  EXPECT_NE(describe(*shown->viewer).find("page"), std::string::npos);

  // The first 40 bytes of the sample, a header with nothing after it, and an empty file must each
  // end in the failed state.
  for (const std::vector<std::uint8_t>& damaged :
       {std::vector<std::uint8_t>(pdf.begin(), pdf.begin() + 40), bytesOf("%PDF-1.4 nothing else"),
        std::vector<std::uint8_t>()}) {
    auto broken = show(ViewerId::Pdf, std::make_unique<test::MemorySource>(damaged));
    auto* failing = broken->widget<PdfViewer>();
    ASSERT_TRUE(waitFor([&] { return failing->failed(); }));
  }
}

TEST(RichTextViewerThreads, ShowsHtmlAndRtfSamples) {
  struct Case {
    const char* sample;
    ViewerId id;
  };
  for (const Case c : {Case{"document-html", ViewerId::Html}, Case{"document-rtf", ViewerId::Rtf}}) {
    const std::vector<std::uint8_t> bytes = sample(c.sample);
    ASSERT_FALSE(bytes.empty()) << c.sample;
    auto shown = show(c.id, std::make_unique<test::MemorySource>(bytes));
    auto* viewer = shown->widget<RichTextViewer>();
    ASSERT_TRUE(waitFor([&] { return !viewer->browser()->toPlainText().trimmed().isEmpty(); })) << c.sample;
    // The RTF sample must be converted rather than shown as its source text.
    EXPECT_EQ(viewer->browser()->toPlainText().indexOf("{\\rtf"), -1) << c.sample;
  }
}

TEST(RichTextViewerThreads, LoadsNothingADocumentRefersTo) {
  TempDir dir;
  const std::filesystem::path secret = dir / "secret.txt";
  bravik::test::writeFile(secret, bytesOf("do not show"));
  // The page points at a local file through an image and an iframe. The viewer must show the text
  // around them, but neither the file's contents nor an image resource for that URL.
  const std::string html = "<html><body>before<img src=\"file://" + secret.string() + "\"><iframe src=\"file://" +
                           secret.string() + "\"></iframe>after</body></html>";
  auto shown = show(ViewerId::Html, std::make_unique<test::MemorySource>(bytesOf(html)));
  auto* viewer = shown->widget<RichTextViewer>();
  ASSERT_TRUE(waitFor([&] { return viewer->browser()->toPlainText().contains("after"); }));
  EXPECT_FALSE(viewer->browser()->toPlainText().contains("do not show"));
  EXPECT_FALSE(viewer->browser()->document()->resource(QTextDocument::ImageResource,
                                                       QUrl::fromLocalFile(QString::fromStdString(secret.string())))
                   .isValid());
}

}  // namespace
}  // namespace peekplug
