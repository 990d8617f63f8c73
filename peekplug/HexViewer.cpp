/*
 * Draws the hex view from 4096-byte blocks fetched on demand. Painting asks lineText for each
 * visible line. When a block is missing, it is requested once on the worker and its lines are
 * drawn blank until arrived stores the block and repaints. The scroll bar's value is the top line
 * number, so its range is capped at int. At most 64 blocks are cached; when the cache is full, it
 * is emptied in one go instead of evicting a single block.
 */
#include "peekplug/HexViewer.h"

#include <QFontDatabase>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

#include "peekplug/HexLine.h"
#include "peekplug/SourceDevice.h"

namespace peekplug {

namespace {
constexpr std::uint64_t kBlock = 4096;
constexpr std::uint64_t kLinesPerBlock = kBlock / kHexBytesPerLine;
constexpr std::size_t kBlocksKept = 64;
}  // namespace

HexViewer::HexViewer(Source& source, QWidget* parent) : ViewerWidget(source, parent) {
  view_ = new HexView(source, worker(), this);
  setContent(view_);
  setDescription(QStringLiteral("Binary, %1").arg(sizeText(source.size())));
}

HexView::HexView(Source& source, SourceWorker& worker, QWidget* parent)
    : QAbstractScrollArea(parent), source_(source), worker_(worker) {
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Kept at least 1 so that the divisions by lineHeight_ below cannot divide by zero.
  lineHeight_ = std::max(1, fontMetrics().height());
  // Rounds up: a 17-byte file has 2 lines.
  lines_ = (source.size() + kHexBytesPerLine - 1) / kHexBytesPerLine;
  updateScrollRange();
}

void HexView::updateScrollRange() {
  const int shown = std::max(1, viewport()->height() / lineHeight_);
  // Lines past what a scroll bar counts (files beyond 32 GiB) stay out of reach.
  const std::uint64_t last = lines_ > static_cast<std::uint64_t>(shown) ? lines_ - static_cast<std::uint64_t>(shown) : 0;
  verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::uint64_t>(last, std::numeric_limits<int>::max())));
  verticalScrollBar()->setPageStep(shown);
  verticalScrollBar()->setSingleStep(1);
}

void HexView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollRange();
}

int HexView::visibleLineCount() const {
  const auto top = static_cast<std::uint64_t>(verticalScrollBar()->value());
  // The extra line counts a partly visible line at the bottom.
  const std::uint64_t fit = static_cast<std::uint64_t>(viewport()->height() / lineHeight_ + 1);
  // Clamped to the lines left below the top, so the last screen stops at the file's end.
  return static_cast<int>(std::min(fit, lines_ > top ? lines_ - top : 0));
}

QString HexView::visibleLine(int index) const {
  return lineText(static_cast<std::uint64_t>(verticalScrollBar()->value()) + static_cast<std::uint64_t>(index));
}

QString HexView::lineText(std::uint64_t line) const {
  const std::uint64_t offset = line * kHexBytesPerLine;
  const std::uint64_t size = source_.size();
  // This line's bytes that lie inside the file: 16, fewer on the last line, 0 past the end; the
  // inner min keeps the subtraction from wrapping.
  const int available = static_cast<int>(std::min<std::uint64_t>(kHexBytesPerLine, size - std::min(size, offset)));
  const std::uint64_t block = line / kLinesPerBlock;
  const auto found = blocks_.find(block);
  if (found == blocks_.end()) {
    request(block);
    // Until the block arrives, the line is drawn with blank cells; arrived's repaint redraws it.
    return hexLine(offset, nullptr, 0, 0);
  }
  const auto at = static_cast<qsizetype>((line % kLinesPerBlock) * kHexBytesPerLine);
  const int count = static_cast<int>(std::clamp<qsizetype>(found->second.size() - at, 0, kHexBytesPerLine));
  return hexLine(offset, reinterpret_cast<const unsigned char*>(found->second.constData()) + at, count, available);
}

void HexView::request(std::uint64_t block) const {
  // Every paint of the same lines asks again, so pending_ lets each block be requested only once
  // while its read is outstanding.
  if (!pending_.insert(block).second) return;
  Source* source = &source_;
  // lineText is const, but the reply has to reach the non-const arrived.
  auto* view = const_cast<HexView*>(this);
  worker_.run([view, source, block] {
    const std::uint64_t size = source->size();
    const std::uint64_t start = block * kBlock;
    const auto length = static_cast<qint64>(std::min(kBlock, size - std::min(size, start)));
    QByteArray bytes(length, Qt::Uninitialized);
    // Truncating to what readSource delivered keeps a short or failed read from carrying
    // uninitialized bytes.
    bytes.truncate(readSource(*source, start, bytes.data(), length));
    SourceWorker::deliver(view, [view, block, bytes] { view->arrived(block, bytes); });
  });
}

void HexView::arrived(std::uint64_t block, const QByteArray& bytes) {
  pending_.erase(block);
  // When 64 blocks are held, all of them are dropped before the new one is stored; the visible
  // blocks are then requested again as lines are painted.
  if (blocks_.size() >= kBlocksKept) blocks_.clear();
  blocks_[block] = bytes;
  ++blocksRead_;
  viewport()->update();
}

void HexView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().base());
  painter.setPen(palette().text().color());
  const int count = visibleLineCount();
  const int ascent = fontMetrics().ascent();
  // Each line's baseline sits at its row top plus the font ascent.
  for (int i = 0; i < count; ++i) painter.drawText(4, i * lineHeight_ + ascent, visibleLine(i));
}

}  // namespace peekplug
