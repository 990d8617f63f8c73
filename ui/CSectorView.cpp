/*
 * Draws a sector source as a scrollable hex dump and passes keys, mouse and wheel input to a
 * SectorViewModel, which holds the source, the caret, the selection and the active pane.
 * SectorViewGeometry turns font metrics into column positions and hit tests. The view keeps only
 * the scroll position, topLine_ (the first line painted), and scale_, which maps lines to scroll
 * bar units. Input handlers get a SectorMove from the model and pass it to apply(), which scrolls,
 * repaints and emits caretChanged. Each paint reads only the bytes of the rows that fit in the
 * viewport.
 */
#include "ui/CSectorView.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

#include "base/TextFormat.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

// Indexed by a nibble value 0 to 15 to give its hex digit, for offsets and byte cells.
constexpr char kHex[] = "0123456789ABCDEF";

// Maps only the keys the model handles; any other key gives nullopt and goes to the base class.
std::optional<SectorKey> sectorKey(int key) {
  switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return SectorKey::Tab;
    case Qt::Key_Shift: return SectorKey::Shift;
    case Qt::Key_Escape: return SectorKey::Escape;
    case Qt::Key_PageUp: return SectorKey::PageUp;
    case Qt::Key_PageDown: return SectorKey::PageDown;
    case Qt::Key_End: return SectorKey::End;
    case Qt::Key_Home: return SectorKey::Home;
    case Qt::Key_Left: return SectorKey::Left;
    case Qt::Key_Right: return SectorKey::Right;
    case Qt::Key_Up: return SectorKey::Up;
    case Qt::Key_Down: return SectorKey::Down;
    default: return std::nullopt;
  }
}

}  // namespace

// Pure white comes back unchanged. Any other colour has its HSV value moved by a half: 0.8 becomes
// 0.3 and 0.2 becomes 0.7. Qt reports hue -1 for greys, and that is clamped to 0 before the colour
// is rebuilt.
QColor CSectorView::shiftedColour(const QColor& colour) {
  if (colour.rgb() == 0xFFFFFFFFu) return colour;
  float h = 0, s = 0, v = 0;
  colour.getHsvF(&h, &s, &v);
  v = v > 0.5f ? v - 0.5f : v + 0.5f;
  return QColor::fromHsvF(h < 0 ? 0 : h, s, v);
}

CSectorView::CSectorView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName("sectorView");
  setFrameShape(QFrame::StyledPanel);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(13);
  setFont(font);
  computeMetrics();
}

// Font and palette both feed the geometry and the derived colours, so this runs again on every
// font or palette change and after each new source, since the offset digit count depends on the
// source.
void CSectorView::computeMetrics() {
  const QFontMetrics metrics(font());
  SectorFontMetrics m;
  m.rowHeight = std::max(1, metrics.height());
  m.maxCharWidth = std::max(1, metrics.maxWidth());
  m.averageCharWidth = std::max(1, metrics.averageCharWidth());
  m.digitWidth = 1;
  for (const char c : std::string("0123456789ABCDE")) m.digitWidth = std::max(m.digitWidth, metrics.horizontalAdvance(QChar(c)));
  geometry_ = SectorViewGeometry(m, model_.layout().offsetDigits());
  const QPalette p = palette();
  text_ = p.color(QPalette::WindowText);
  back_ = p.color(QPalette::Base);
  dimText_ = shiftedColour(text_);
  selectionText_ = shiftedColour(p.color(QPalette::HighlightedText));
  selectionBack_ = shiftedColour(p.color(QPalette::Highlight));
}

void CSectorView::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
    computeMetrics();
    updateScrollBars();
    viewport()->update();
  }
  QAbstractScrollArea::changeEvent(event);
}

// The scroll position is reset before the model takes the new source, so that updateScrollBars
// clamps against the new line count.
void CSectorView::SetSource(Ref<SectorViewSource> source) {
  topLine_ = 0;
  scale_ = 1;
  model_.SetSource(std::move(source));
  computeMetrics();
  updateScrollBars();
  viewport()->update();
  if (model_.source()) emit caretChanged();
}

int CSectorView::visibleRows() const { return viewport()->height() / geometry_.metrics().rowHeight; }

int CSectorView::scrollX() const { return horizontalScrollBar()->isVisible() ? horizontalScrollBar()->value() : 0; }

// The vertical bar counts scale_ lines per unit, so its range and value are line numbers divided
// by scale_. pages is the number of rows that fit, with a partly visible last row counted: a
// height of 100 with rows 16 high gives 7. With 1000 lines, the last top line is 1001 - 7 = 994.
// settingBars_ stops scrollContentsBy from rounding topLine_ down to a multiple of scale_ while
// the bars change.
void CSectorView::updateScrollBars() {
  settingBars_ = true;
  const std::uint64_t lines = model_.source() ? model_.layout().totalLines() : 0;
  const int rowHeight = geometry_.metrics().rowHeight;
  const std::uint64_t pages = static_cast<std::uint64_t>((viewport()->height() + rowHeight - 1) / rowHeight);
  if (model_.source() && lines > static_cast<std::uint64_t>(visibleRows())) {
    if (topLine_ + pages > lines + 1) topLine_ = lines + 1 - pages;
    scale_ = SectorViewLayout::verticalScale(lines);
    const std::uint64_t last = lines + 1 > pages ? lines + 1 - pages : 0;
    verticalScrollBar()->setRange(0, static_cast<int>(last / scale_));
    verticalScrollBar()->setPageStep(static_cast<int>(std::max<std::uint64_t>(1, pages / scale_)));
    verticalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setValue(static_cast<int>(topLine_ / scale_));
  } else {
    scale_ = 1;
    topLine_ = 0;
    verticalScrollBar()->setRange(0, 0);
  }
  const int wider = model_.source() ? geometry_.contentWidth() - viewport()->width() : 0;
  horizontalScrollBar()->setRange(0, std::max(0, wider + 1));
  horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
  horizontalScrollBar()->setSingleStep(1);
  settingBars_ = false;
}

void CSectorView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void CSectorView::scrollContentsBy(int, int) {
  if (!settingBars_) {
    const auto value = static_cast<std::uint64_t>(verticalScrollBar()->value());
    if (value != topLine_ / scale_) topLine_ = value * scale_;
  }
  viewport()->update();
}

// Clamps to the same last top line as updateScrollBars, so the final page is never scrolled past.
// The bar is then moved with settingBars_ set, so the exact line survives.
void CSectorView::scrollToLine(std::uint64_t line) {
  const std::uint64_t lines = model_.layout().totalLines();
  const int rowHeight = geometry_.metrics().rowHeight;
  const auto pages = static_cast<std::uint64_t>((viewport()->height() + rowHeight - 1) / rowHeight);
  const std::uint64_t last = lines + 1 > pages ? lines + 1 - pages : 0;
  topLine_ = std::min(line, last);
  settingBars_ = true;
  verticalScrollBar()->setValue(static_cast<int>(topLine_ / scale_));
  settingBars_ = false;
  viewport()->update();
}

void CSectorView::bringIntoView(std::uint64_t offset, bool centre) {
  std::uint64_t line = model_.layout().offsetToLine(offset);
  const auto visible = static_cast<std::uint64_t>(std::max(1, visibleRows()));
  centre = centre && line > visible;
  if (line > topLine_) {
    if (centre) line += visible / 2;
    if (line - topLine_ >= visible) scrollToLine(line - visible + 1);
  } else {
    if (centre) line -= visible / 2;
    scrollToLine(line);
  }
  const auto column = static_cast<std::uint32_t>(offset % model_.layout().unit() % 16);
  const int left = geometry_.cellLeft(model_.pane(), column);
  const int right = left + geometry_.cellWidth(model_.pane());
  const int x = scrollX();
  if (left < x)
    horizontalScrollBar()->setValue(left);
  else if (right > x + viewport()->width())
    horizontalScrollBar()->setValue(right - viewport()->width());
}

// toFirstLine is applied before bringIntoView, so a move that does both ends up with the caret
// visible.
void CSectorView::apply(const SectorMove& move) {
  if (move.toFirstLine) scrollToLine(0);
  if (move.bringIntoView) bringIntoView(model_.Caret(), false);
  viewport()->update();
  if (move.caretMoved) emit caretChanged();
}

void CSectorView::Select(std::int64_t from, std::int64_t to) {
  if (!model_.source()) return;
  model_.Select(from, to);
  bringIntoView(model_.Caret(), true);
  viewport()->update();
  emit caretChanged();
}

// QString::fromLatin1 maps each remaining byte to one character.
void CSectorView::CopySelection() {
  if (!model_.hasSelection()) return;
  std::string text = model_.copyText(kCopyLimit);
  // A clipboard text ends at its first character 0, as the character pane's bytes may hold one.
  if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
  QGuiApplication::clipboard()->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

// Returning false keeps Tab and Backtab in keyPressEvent, where they switch panes.
bool CSectorView::focusNextPrevChild(bool) { return false; }

void CSectorView::keyPressEvent(QKeyEvent* event) {
  const std::optional<SectorKey> key = sectorKey(event->key());
  if (!key || !model_.source()) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  apply(model_.keyDown(*key));
}

void CSectorView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Shift) model_.releaseShift();
  QAbstractScrollArea::keyReleaseEvent(event);
}

// Shift is released here too, since its release event goes elsewhere once focus leaves while it is
// held.
void CSectorView::focusOutEvent(QFocusEvent* event) {
  model_.releaseShift();
  QAbstractScrollArea::focusOutEvent(event);
}

// dragging_ is set only when the model accepts the press, so later mouse moves extend a selection
// only from a real start.
void CSectorView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !model_.source()) return;
  const QPoint at = event->position().toPoint();
  const SectorHit hit = geometry_.hitTest(model_.layout(), at.x(), at.y(), topLine_, scrollX());
  SectorMove move;
  if (!model_.press(hit, event->modifiers() & Qt::ShiftModifier, move)) return;
  dragging_ = true;
  bringIntoView(model_.Caret(), false);
  viewport()->update();
  emit caretChanged();
}

void CSectorView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !model_.source()) return;
  const QPoint at = event->position().toPoint();
  apply(model_.drag(geometry_.hitTest(model_.layout(), at.x(), at.y(), topLine_, scrollX())));
}

void CSectorView::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// The delta is read as 16 bits. A step larger than one notch scrolls d / -120 lines, so 360 gives
// -3 (three lines up). A smaller step scrolls one line against its sign. The wheel scrolls
// sideways only when nothing can scroll vertically, by one widest character per line.
void CSectorView::wheelEvent(QWheelEvent* event) {
  if (!model_.source()) return;
  const int d = static_cast<std::int16_t>(event->angleDelta().y());
  const int lines = std::abs(d) > 120 ? d / -120 : (d > 0 ? -1 : 1);
  if (verticalScrollBar()->maximum() > 0) {
    const std::int64_t target = static_cast<std::int64_t>(topLine_) + lines;
    scrollToLine(target < 0 ? 0 : static_cast<std::uint64_t>(target));
  } else if (horizontalScrollBar()->maximum() > 0) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + lines * geometry_.metrics().maxCharWidth);
  }
}

// Each sector takes linesPerSector lines, and the first kHeaderLines of them are a header band.
// Only header row 1 has text: the sector number and its cluster, sector × unit / ClusterSize. With
// unit 512 and clusters of 4096, sector 9 is in cluster 1. Any other line shows 16 bytes starting
// at sector × unit + (row − kHeaderLines) × 16.
void CSectorView::paintEvent(QPaintEvent*) {
  SectorViewSource* source = model_.source();
  if (!source) return;
  QPainter painter(viewport());
  painter.setFont(font());
  painter.fillRect(viewport()->rect(), back_);
  const SectorViewLayout& layout = model_.layout();
  const int rowHeight = geometry_.metrics().rowHeight;
  const std::uint64_t rows = static_cast<std::uint64_t>((viewport()->height() + rowHeight - 1) / rowHeight);
  const std::uint64_t end = std::min(topLine_ + rows, layout.totalLines());
  const std::uint64_t lps = layout.linesPerSector();
  for (std::uint64_t line = topLine_; line < end; ++line) {
    const int y = static_cast<int>(line - topLine_) * rowHeight;
    const std::uint64_t sector = line / lps, row = line % lps;
    if (row < SectorViewLayout::kHeaderLines) {
      if (row == 1 && source->ClusterSize() != 0) {
        const std::uint64_t cluster = sector * layout.unit() / source->ClusterSize();
        painter.setPen(text_);
        painter.drawText(QRect(4 - scrollX(), y, viewport()->width() + scrollX(), rowHeight), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(formatText(resourceText(TextId::SectorHeader), {sector, cluster})));
      }
      continue;
    }
    paintRow(painter, sector * layout.unit() + (row - SectorViewLayout::kHeaderLines) * 16, y);
  }
}

// A length of 0 means the row starts past the source's end, so nothing is drawn.
void CSectorView::paintRow(QPainter& painter, std::uint64_t rowStart, int y) {
  const std::uint32_t length = model_.layout().rowLength(rowStart);
  if (length == 0) return;
  const int x0 = -scrollX();
  const int rowHeight = geometry_.metrics().rowHeight;
  const std::uint32_t digits = model_.layout().offsetDigits();
  QString offset(static_cast<int>(digits), QChar('0'));
  // The offset is filled from its last digit backwards, one nibble each. rowStart 0x1A30 with 8
  // digits reads 00001A30.
  for (std::uint32_t i = 0; i < digits; ++i) offset[static_cast<int>(digits - 1 - i)] = QChar(kHex[(rowStart >> (4 * i)) & 0xF]);
  painter.setPen(text_);
  painter.drawText(QRect(x0 + SectorViewGeometry::kMargin, y, geometry_.offsetWidth(), rowHeight), Qt::AlignLeft | Qt::AlignTop, offset);
  const auto cell = [&](const QRect& rect, const QString& text, const QColor& fore, const QColor& background) {
    painter.fillRect(rect, background);
    painter.setPen(fore);
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, text);
  };
  const bool hexActive = model_.pane() == SectorPane::Hex;
  for (std::uint32_t column = 0; column < length; ++column) {
    const std::uint64_t o = rowStart + column;
    const std::optional<std::uint8_t> byte = model_.byteAt(o);
    const bool caret = o == model_.Caret();
    const bool selected = model_.isSelected(o);
    // The dash between columns 7 and 8 is highlighted only when both bytes next to it are
    // selected.
    if (column == 8) {
      const bool both = selected && model_.isSelected(o - 1);
      const QRect separator(x0 + geometry_.cellLeft(SectorPane::Hex, 8) - geometry_.separatorWidth(), y,
                            geometry_.separatorWidth(), rowHeight);
      cell(separator, "-", both ? selectionText_ : text_, both ? selectionBack_ : back_);
    }
    QColor fore = selected ? selectionText_ : text_, background = selected ? selectionBack_ : back_;
    // In the active pane the caret cell is drawn inverted, using the text colour as background. In
    // the other pane it uses the selection colours.
    if (caret) {
      fore = hexActive ? back_ : selectionText_;
      background = hexActive ? text_ : selectionBack_;
    }
    QString hex = "??";
    if (byte) hex = QString(QChar(kHex[*byte >> 4])) + QChar(kHex[*byte & 0xF]);
    cell(QRect(x0 + geometry_.cellLeft(SectorPane::Hex, column), y, geometry_.cellWidth(), rowHeight), hex, fore, background);
    fore = selected ? selectionText_ : dimText_;
    background = selected ? selectionBack_ : back_;
    if (caret) {
      fore = hexActive ? selectionText_ : back_;
      background = hexActive ? selectionBack_ : dimText_;
    }
    // Bytes below 32 show as a dot. Every other value, 127 and up included, is drawn as its
    // Latin-1 character.
    const QChar character = !byte ? QChar(' ') : *byte < 32 ? QChar('.') : QChar::fromLatin1(static_cast<char>(*byte));
    cell(QRect(x0 + geometry_.cellLeft(SectorPane::Text, column), y, geometry_.metrics().maxCharWidth, rowHeight),
         QString(character), fore, background);
  }
}

}  // namespace bravik::ui
