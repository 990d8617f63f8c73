/*
 * Reads at most the first 2 MiB of the source on the worker and turns it into HTML. HTML is
 * decoded by its declared or guessed encoding; RTF is converted by rtfToHtml. The result is set on
 * a browser in which both the document and the browser return nothing for any resource, and a note
 * is appended when the file was not read in full.
 */
#include "peekplug/RichTextViewer.h"

#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <optional>

#include "peekplug/RtfText.h"
#include "peekplug/SourceDevice.h"
#include "peekplug/TextDecoding.h"

namespace peekplug {

namespace {

constexpr std::uint64_t kLargestShown = 2ull * 1024 * 1024;

// A document that never loads what it refers to: QTextDocument's own loader would read local
// files (images, style sheets) named by the document.
class ClosedDocument : public QTextDocument {
 public:
  using QTextDocument::QTextDocument;

 protected:
  // Returning an empty QVariant for every resource leaves the images and style sheets a document
  // names unloaded.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

// A browser that never loads what a document refers to either.
class ClosedBrowser : public QTextBrowser {
 public:
  // The ClosedDocument is installed before any HTML is set, so all content goes into it.
  explicit ClosedBrowser(QWidget* parent) : QTextBrowser(parent) { setDocument(new ClosedDocument(this)); }
  // QTextBrowser has its own loadResource, so it is overridden here as well.
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

QString decodeHtml(const QByteArray& bytes) {
  // An encoding found in the bytes (a byte order mark or a declared charset) wins; otherwise the
  // guess is used, and its byte order mark is cut off before decoding.
  if (const std::optional<QStringConverter::Encoding> declared = QStringConverter::encodingForHtml(bytes)) {
    QStringDecoder decoder(*declared);
    return decoder.decode(bytes);
  }
  const TextEncoding guess = guessEncoding(bytes);
  QStringDecoder decoder(guess.encoding);
  return decoder.decode(QByteArrayView(bytes).sliced(guess.bomLength));
}

}  // namespace

RichTextViewer::RichTextViewer(Source& source, Format format, QWidget* parent) : ViewerWidget(source, parent) {
  browser_ = new ClosedBrowser(this);
  // Clicked links neither navigate inside the browser nor open outside it.
  browser_->setOpenLinks(false);
  browser_->setOpenExternalLinks(false);
  setContent(browser_);
  const QString kind = format == Format::Html ? QStringLiteral("HTML document") : QStringLiteral("RTF document");
  setDescription(QStringLiteral("%1, %2").arg(kind, sizeText(source.size())));
  Source* from = &source;
  worker().run([this, from, format] {
    const std::uint64_t length = std::min(from->size(), kLargestShown);
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    bytes.truncate(readSource(*from, 0, bytes.data(), bytes.size()));
    const QString html = format == Format::Html
                             ? decodeHtml(bytes)
                             : QString::fromStdString(rtfToHtml(std::string_view(bytes.constData(), bytes.size())));
    // False when the file is larger than 2 MiB or the read came up short, which adds the closing
    // note.
    const bool readAll = static_cast<std::uint64_t>(bytes.size()) == from->size();
    // Reading nothing from a non-empty file counts as a failure; an empty file shows an empty
    // document.
    const bool unreadable = bytes.isEmpty() && from->size() > 0;
    SourceWorker::deliver(this, [this, html, readAll, unreadable] {
      if (unreadable) {
        fail(QStringLiteral("The document cannot be read."));
        return;
      }
      browser_->setHtml(html);
      if (!readAll) browser_->append(QStringLiteral("<p><i>(The preview ends here.)</i></p>"));
    });
  });
}

}  // namespace peekplug
