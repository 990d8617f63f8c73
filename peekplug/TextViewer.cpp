/*
 * Shows a file as plain text, read in 64 KiB pieces. readMore queues one piece on the worker,
 * which reads it, picks the encoding from the first piece and decodes it with the decoder kept in
 * the shared Decoding. It then delivers the text to append on the user-interface thread. append
 * adds the text at the document's end and calls scrolled, which asks for another piece while the
 * scroll bar is within a page of the bottom. reading_ keeps at most one piece in flight, and
 * complete_ stops further reads.
 */
#include "peekplug/TextViewer.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextCursor>

#include <algorithm>
#include <optional>

#include "peekplug/SourceDevice.h"
#include "peekplug/TextDecoding.h"
#include "peekplug/ViewFlags.h"

namespace peekplug {

namespace {
constexpr qint64 kPiece = 64 * 1024;

QString encodingName(QStringConverter::Encoding encoding) {
  switch (encoding) {
    case QStringConverter::Utf8: return QStringLiteral("UTF-8");
    case QStringConverter::Utf16LE: return QStringLiteral("UTF-16LE");
    case QStringConverter::Utf16BE: return QStringLiteral("UTF-16BE");
    default: return QStringLiteral("8-bit");
  }
}
}  // namespace

// The decoder's state across pieces; used on the worker only.
struct TextViewer::Decoding {
  // Kept across pieces, so a multi-byte sequence split at a piece boundary is finished with the
  // next piece's bytes.
  std::optional<QStringDecoder> decoder;
  QString name;
  // File offset of the next piece; only the worker task advances it.
  std::uint64_t next = 0;
};

TextViewer::TextViewer(Source& source, QWidget* parent)
    : ViewerWidget(source, parent), decoding_(std::make_shared<Decoding>()) {
  edit_ = new QPlainTextEdit(this);
  edit_->setReadOnly(true);
  edit_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  edit_->setLineWrapMode(viewFlag(kFlagWrapText) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  setContent(edit_);
  connect(edit_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { scrolled(); });
  // rangeChanged also re-checks, so growing text or a resized view can ask for more.
  connect(edit_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { scrolled(); });
  setDescription(QStringLiteral("Text, %1").arg(sizeText(source.size())));
  readMore();
}

void TextViewer::readMore() {
  if (reading_ || complete_) return;
  reading_ = true;
  Source* source = &this->source();
  std::shared_ptr<Decoding> state = decoding_;
  worker().run([this, source, state] {
    const std::uint64_t size = source->size();
    // Bytes left, capped at one piece. The inner min keeps the subtraction from wrapping once next
    // is past size: with size 100 and next 120 the length is 0.
    const qint64 length = static_cast<qint64>(std::min<std::uint64_t>(kPiece, size - std::min(size, state->next)));
    QByteArray bytes(length, Qt::Uninitialized);
    const qint64 got = length > 0 ? readSource(*source, state->next, bytes.data(), length) : 0;
    bytes.truncate(got);
    qint64 skip = 0;
    // Only the first piece picks the encoding and can carry a byte-order mark; later pieces skip
    // nothing.
    if (!state->decoder) {
      const TextEncoding guess = guessEncoding(bytes);
      state->decoder.emplace(guess.encoding);
      state->name = encodingName(guess.encoding);
      skip = guess.bomLength;
    }
    state->next += static_cast<std::uint64_t>(got);
    // A read that stops short ends the text there: the rest of the file cannot be read.
    const bool end = got < kPiece || state->next >= size;
    QString text = state->decoder->decode(QByteArrayView(bytes).sliced(std::min(skip, got)));
    text.replace(QChar(0), QChar(0x2400));  // NUL bytes shown as a visible symbol
    const std::uint64_t total = state->next;
    const QString name = state->name;
    SourceWorker::deliver(this, [this, text, total, end, name] { append(text, total, end, name); });
  });
}

void TextViewer::append(const QString& text, std::uint64_t bytes, bool end, const QString& encoding) {
  // reading_ is cleared first so that the scrolled() call below may queue the next piece.
  reading_ = false;
  bytesRead_ = bytes;
  complete_ = end;
  QTextCursor cursor(edit_->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(text);
  setDescription(QStringLiteral("Text (%1), %2").arg(encoding, sizeText(source().size())));
  scrolled();
}

// Runs on scrolling, on range changes and after each append. For text shorter than the view,
// maximum is 0 and value 0 is at least 0 minus pageStep, so pieces keep coming until complete_.
void TextViewer::scrolled() {
  const QScrollBar* bar = edit_->verticalScrollBar();
  // Read on while the view shows the end of what was read.
  if (bar->value() >= bar->maximum() - bar->pageStep()) readMore();
}

}  // namespace peekplug
