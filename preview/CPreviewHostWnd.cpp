/*
 * Hosts the preview's viewer, either docked under a painted caption bar or as a floating tool
 * window. The engine pushes title, info and state through the PreviewHost setters; each one
 * retitles a floating host and repaints. paintEvent draws the body text from emptyText and, when
 * docked, the caption bar with a close button. The viewer is the direct child named by the viewer
 * control id and is resized to viewerRect. Mouse, menu and close events only emit
 * toggleInsideRequested or hideRequested for whoever connects them.
 */
#include "preview/CPreviewHostWnd.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "base/TextFormat.h"
#include "peekplug/PeekPlug.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::preview {

namespace {
// Left inset of the caption text; its clip rectangle runs from here to the close button's left
// edge.
constexpr int kCaptionTextX = 5;
// The commands of the hosts' context menu: show or hide the preview, inside or outside.
constexpr std::uint32_t kCmdShowPreview = 32829;
constexpr std::uint32_t kCmdPreviewInside = 32830;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }
}  // namespace

CPreviewHostWnd::CPreviewHostWnd(bool floating, QWidget* parent)
    : QWidget(parent, floating ? Qt::Tool : Qt::Widget), floating_(floating) {
  setObjectName(floating ? "previewWindow" : "previewPane");
  font_ = QFont("Arial");
  font_.setPixelSize(13);
  captionFont_ = font_;
  captionFont_.setBold(true);
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  if (floating_) setWindowTitle(text(TextId::PreviewWindowTitle));
}

// Zero for the floating host, which has no bar; when docked, the bold caption line plus 3 pixels,
// so the bar follows the font.
int CPreviewHostWnd::captionHeight() const {
  if (floating_) return 0;
  return QFontMetrics(captionFont_).height() + 3;
}

// The area under the caption bar. The height is clamped, so a host shorter than its bar gives an
// empty rect rather than a negative one.
QRect CPreviewHostWnd::viewerRect() const {
  const int top = captionHeight();
  return QRect(0, top, width(), std::max(0, height() - top));
}

// A square 4 pixels shorter than the bar, 2 pixels in from the top and right: a 19-pixel bar on a
// 300-pixel width gives 15 by 15 at x 283. The minimum of 1 keeps it non-empty when the bar height
// is 0.
QRect CPreviewHostWnd::closeButtonRect() const {
  const int side = std::max(1, captionHeight() - 4);
  return QRect(width() - side - 2, 2, side, side);
}

// Only a direct child whose object name is the viewer control id counts, so a viewer must carry
// that name to be resized and to hide the empty text.
QWidget* CPreviewHostWnd::viewerWindow() const {
  return findChild<QWidget*>(QString::number(peekplug::kViewerControlId), Qt::FindDirectChildrenOnly);
}

// Checked in order: a present viewer means no text; no title means no file chosen; a nonzero state
// means failure; otherwise the file has no preview.
QString CPreviewHostWnd::emptyText() const {
  if (viewerWindow()) return {};
  if (title_.isEmpty()) return text(TextId::PreviewSelectFile);
  if (state_ != 0) return text(TextId::PreviewFailed);
  return text(TextId::PreviewNotAvailable);
}

QString CPreviewHostWnd::captionText() const {
  if (title_.isEmpty()) return {};
  QString caption = QString::fromStdString(formatText(resourceText(TextId::PreviewCaption), {title_.toStdString()}));
  if (!info_.isEmpty()) caption += " " + info_;
  return caption;
}

void CPreviewHostWnd::setTitle(const std::string& title) {
  title_ = QString::fromStdString(title);
  textsChanged();
}

void CPreviewHostWnd::setInfo(const std::string& info) {
  info_ = QString::fromStdString(info);
  textsChanged();
}

void CPreviewHostWnd::setState(std::uint32_t state) {
  state_ = state;
  textsChanged();
}

void CPreviewHostWnd::textsChanged() {
  // A floating host mirrors the caption in its window title, and falls back to the plain window
  // title when no file is set.
  if (floating_) setWindowTitle(title_.isEmpty() ? text(TextId::PreviewWindowTitle) : captionText());
  update();
}

void CPreviewHostWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect body = viewerRect();
  painter.fillRect(body, palette().window());
  if (const QString empty = emptyText(); !empty.isEmpty()) {
    painter.setFont(font_);
    painter.setPen(palette().windowText().color());
    painter.drawText(body.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, empty);
  }
  if (floating_) return;
  // The caption bar: an active title gradient with the text and a close button at its right.
  const QRect bar(0, 0, width(), captionHeight());
  QLinearGradient gradient(bar.topLeft(), bar.topRight());
  gradient.setColorAt(0, palette().highlight().color());
  gradient.setColorAt(1, palette().highlight().color().lighter(150));
  painter.fillRect(bar, gradient);
  painter.setFont(captionFont_);
  painter.setPen(palette().highlightedText().color());
  const QRect button = closeButtonRect();
  painter.drawText(QRect(kCaptionTextX, 0, std::max(0, button.left() - kCaptionTextX), bar.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, captionText());
  // The button darkens while a press that started on it is held.
  painter.fillRect(button, closePressed_ ? palette().dark() : palette().button());
  painter.setPen(palette().buttonText().color());
  painter.drawRect(button.adjusted(0, 0, -1, -1));
  const QRect cross = button.adjusted(4, 4, -4, -4);
  painter.drawLine(cross.topLeft(), cross.bottomRight());
  painter.drawLine(cross.topRight(), cross.bottomLeft());
}

void CPreviewHostWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (QWidget* viewer = viewerWindow()) viewer->setGeometry(viewerRect());
}

void CPreviewHostWnd::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // A viewer arriving or leaving changes what the host shows.
  if (event->added() || event->removed()) update();
}

void CPreviewHostWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  // On the docked host a double-click on the close button is swallowed, so clicks meant for
  // closing do not also move the preview.
  if (!floating_ && closeButtonRect().contains(event->position().toPoint())) return;
  emit toggleInsideRequested();
}

void CPreviewHostWnd::mousePressEvent(QMouseEvent* event) {
  if (!floating_ && event->button() == Qt::LeftButton && closeButtonRect().contains(event->position().toPoint())) {
    closePressed_ = true;
    update();
  }
  QWidget::mousePressEvent(event);
}

// Hiding needs a press that started on the button and a release still inside it; releasing
// elsewhere only clears the pressed look.
void CPreviewHostWnd::mouseReleaseEvent(QMouseEvent* event) {
  const bool wasPressed = closePressed_;
  closePressed_ = false;
  if (wasPressed) {
    update();
    if (closeButtonRect().contains(event->position().toPoint())) emit hideRequested();
  }
  QWidget::mouseReleaseEvent(event);
}

void CPreviewHostWnd::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* hide = menu.addAction(text(kCmdShowPreview));
  hide->setCheckable(true);
  hide->setChecked(true);
  QAction* inside = menu.addAction(text(kCmdPreviewInside));
  inside->setCheckable(true);
  inside->setChecked(!floating_);
  QAction* chosen = menu.exec(event->globalPos());
  if (chosen == hide) emit hideRequested();
  if (chosen == inside) emit toggleInsideRequested();
}

void CPreviewHostWnd::closeEvent(QCloseEvent* event) {
  // Closing the floating window hides the preview; the main window hides the window itself.
  event->ignore();
  emit hideRequested();
}

}  // namespace bravik::preview
