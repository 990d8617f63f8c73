/*
 * Previews a PDF by reading the whole file into memory on the worker, refusing empty files and
 * files over 64 MiB. The bytes are loaded into a QPdfDocument on the worker, and page 0 is
 * rendered 1000 pixels wide. The Rendered result carries either the page image and page count or
 * an error text; back through deliver, the image goes on the canvas or the error goes to fail.
 */
#include "peekplug/PdfViewer.h"

#include <QBuffer>
#include <QEventLoop>
#include <QPdfDocument>
#include <QTimer>

#include <algorithm>

#include "peekplug/ImageCanvas.h"
#include "peekplug/SourceDevice.h"

namespace peekplug {

namespace {
constexpr std::uint64_t kLargestDocument = 64ull * 1024 * 1024;
// The wait for loading ends after five seconds even if the document never reaches Ready or Error;
// the status check after it then reports the document as unreadable.
constexpr int kLoadTimeoutMs = 5000;
constexpr int kPageWidth = 1000;

struct Rendered {
  QImage page;
  int pages = 0;
  QString error;
};

// Loads the document from memory and renders its first page; runs on the worker thread, whose
// own event loop carries the document's loading.
Rendered renderFirstPage(QByteArray bytes) {
  Rendered out;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  QEventLoop wait;
  // Connected before load so that a status change during load is not missed; quitting on Error as
  // well as Ready ends the wait as soon as the outcome is known.
  QObject::connect(&document, &QPdfDocument::statusChanged, &wait, [&](QPdfDocument::Status status) {
    if (status == QPdfDocument::Status::Ready || status == QPdfDocument::Status::Error) wait.quit();
  });
  QTimer::singleShot(kLoadTimeoutMs, &wait, &QEventLoop::quit);
  document.load(&buffer);
  // The loop runs only if load left the document still Loading; a load that finished or failed at
  // once skips it.
  if (document.status() == QPdfDocument::Status::Loading) wait.exec();
  if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1) {
    out.error = QStringLiteral("The PDF document cannot be shown.");
    return out;
  }
  out.pages = document.pageCount();
  const QSizeF points = document.pagePointSize(0);
  if (points.width() <= 0 || points.height() <= 0) {
    out.error = QStringLiteral("The PDF document's first page has no size.");
    return out;
  }
  // The height follows the page's proportions, clamped to 1..4000 pixels: an A4 page of 595x842
  // points gives 1000x1415.
  const QSize pixels(kPageWidth, std::clamp(static_cast<int>(kPageWidth * points.height() / points.width()), 1, 4 * kPageWidth));
  out.page = document.render(0, pixels);
  if (out.page.isNull()) out.error = QStringLiteral("The PDF document's first page cannot be drawn.");
  return out;
}

}  // namespace

PdfViewer::PdfViewer(Source& source, QWidget* parent) : ViewerWidget(source, parent) {
  canvas_ = new ImageCanvas(this);
  setContent(canvas_);
  setDescription(QStringLiteral("PDF document, %1").arg(sizeText(source.size())));
  Source* from = &source;
  worker().run([this, from] {
    const std::uint64_t size = from->size();
    Rendered rendered;
    if (size == 0) {
      rendered.error = QStringLiteral("The PDF document is empty.");
    } else if (size > kLargestDocument) {
      rendered.error = QStringLiteral("The PDF document is too large to preview (%1).").arg(sizeText(size));
    } else {
      QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
      // A short read leaves a truncated buffer, which the document load then accepts or rejects.
      bytes.truncate(readSource(*from, 0, bytes.data(), bytes.size()));
      rendered = renderFirstPage(std::move(bytes));
    }
    SourceWorker::deliver(this, [this, rendered, size] {
      // A null page means one of the errors above was set, whether for size, loading or rendering.
      if (rendered.page.isNull()) {
        fail(rendered.error);
        return;
      }
      canvas_->setImage(rendered.page);
      setDescription(QStringLiteral("PDF document, %1 page(s), %2").arg(rendered.pages).arg(sizeText(size)));
    });
  });
}

}  // namespace peekplug
