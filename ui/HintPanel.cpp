/*
 * A panel that slides open to show up to two links and slides shut again. setHints decides which
 * links exist. slideIn and slideOut set the direction and start the timer, and each step changes
 * the fixed height by that direction. The panel stops on arrival and emits slidIn only when it
 * opens with links. height_ is the shared state that step, layoutLinks and the height functions
 * all read. A left click on a link emits that link's signal only while the panel counts as fully
 * shown.
 */
#include "ui/HintPanel.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

#include <algorithm>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

constexpr int kIconSize = 24;
constexpr int kIconSpace = 36;  // room left of the texts for the icon
constexpr int kLineGap = 6;     // between the lines of links
const QColor kLinkColour(0, 0, 255);

}  // namespace

HintPanel::HintPanel(QWidget* parent) : QWidget(parent) {
  linkFont_ = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  linkFont_.setWeight(QFont::Normal);
  linkFont_.setUnderline(true);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The panel starts closed; step keeps the widget's fixed height equal to height_.
  setFixedHeight(0);
  timer_.setInterval(kSlideIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &HintPanel::step);
}

void HintPanel::setHints(bool deepAvailable, bool lostFilesPresent) {
  deepAvailable_ = deepAvailable;
  lostFilesPresent_ = lostFilesPresent;
  // When no link is left while the panel is wanted, it slides out with its old links still drawn.
  // Otherwise the links are rebuilt at once, even while the panel is open.
  if (wanted_ && !deepAvailable && !lostFilesPresent)
    slideOut();
  else
    rebuildLinks();
}

void HintPanel::rebuildLinks() {
  links_.clear();
  if (deepAvailable_)
    links_.push_back(
        {QString::fromStdString(resourceText(TextId::SearchMoreLostFiles)), LinkAction::DeepAnalysis, {}});
  if (lostFilesPresent_)
    links_.push_back(
        {QString::fromStdString(resourceText(TextId::ShowFilesFoundByType)), LinkAction::LostFiles, {}});
  layoutLinks();
  update();
}

void HintPanel::slideIn() {
  // With nothing to show, slideIn changes nothing, wanted_ included.
  if (links_.empty()) return;
  wanted_ = true;
  direction_ = kSlideStep;
  // The timer runs only when the panel is not already fully open.
  if (height_ != fullHeight()) timer_.start();
}

void HintPanel::slideOut() {
  wanted_ = false;
  direction_ = -kSlideStep;
  if (height_ > 0) timer_.start();
}

void HintPanel::step() {
  const int full = fullHeight();
  // The clamp makes the last step land exactly on 0 or on the full height, whatever kSlideStep is.
  height_ = std::clamp(height_ + direction_, 0, full);
  setFixedHeight(height_);
  layoutLinks();
  update();
  const bool arrived = direction_ > 0 ? height_ == full : height_ == 0;
  if (!arrived) return;
  timer_.stop();
  // When the links vanished during the slide, full is 0 and slidIn is not emitted.
  if (direction_ > 0 && full > 0) emit slidIn();
}

int HintPanel::frameHeight() const {
  return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

int HintPanel::textHeight() const { return QFontMetrics(linkFont_).height(); }

int HintPanel::fullHeight() const {
  if (links_.empty()) return 0;
  const int h = textHeight();
  // The panel holds one more text height than it has lines of links. With text height 16, two
  // links and frame 2, the height is (16+6)*2+16+2 = 62.
  return (h + kLineGap) * linkCount() + h + frameHeight();
}

QPoint HintPanel::balloonPoint() const {
  // A point four fifths across the panel and 10 pixels above its bottom edge, in screen
  // coordinates.
  return mapToGlobal(QPoint(width() * 4 / 5, height() - 10));
}

QRect HintPanel::linkRect(int index) const {
  return index >= 0 && index < linkCount() ? links_[static_cast<std::size_t>(index)].rect : QRect();
}

// The links form a block centred in the panel with room for the icon on its left; when a text
// leaves no room for the icon, the block is centred without it and the icon is not drawn.
void HintPanel::layoutLinks() {
  const QFontMetrics metrics(linkFont_);
  const int h = metrics.height();
  const int w = width();
  const int frame = frameHeight();
  int left = w;
  iconFits_ = true;
  for (const Link& link : links_) {
    const int textWidth = metrics.horizontalAdvance(link.text);
    // The text is centred with room for the icon. With width 300 and text 200, x = 32+36 = 68,
    // which fits; with width 240, x = 38, so 38-36 = 2 and the icon is dropped.
    int x = (w - kIconSpace - textWidth) / 2 + kIconSpace;
    // In the fallback the text alone is centred, but never closer than 5 pixels to the left edge:
    // width 240 and text 200 give 20.
    if (x - kIconSpace <= 4) {
      x = std::max(5, (w - textWidth) / 2);
      iconFits_ = false;
    }
    // Every link starts at the leftmost x found, so the texts line up on the left.
    left = std::min(left, x);
  }
  // The block is centred vertically in the space below the frame strip at the current height_, so
  // the links move as the panel slides.
  int top = frame + (height_ - frame - (h + kLineGap) * linkCount() + kLineGap) / 2 - 1;
  for (Link& link : links_) {
    link.rect = QRect(left, top, metrics.horizontalAdvance(link.text), h);
    top += h + kLineGap;
  }
}

void HintPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutLinks();
}

void HintPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().toolTipBase());
  // The shaded strip covers only the top frameHeight pixels, across the whole width.
  qDrawShadePanel(&painter, 0, 0, width(), frameHeight(), palette(), false, 1);
  if (links_.empty()) return;
  painter.setFont(linkFont_);
  painter.setPen(kLinkColour);
  for (const Link& link : links_)
    painter.drawText(link.rect, Qt::AlignLeft | Qt::AlignVCenter, link.text);
  if (!iconFits_) return;
  const QRect first = links_.front().rect;
  const QRect last = links_.back().rect;
  // The icon is centred vertically on the block of links and drawn 4 pixels right of the start of
  // the icon space.
  const int iconTop = (first.top() + last.bottom()) / 2 - kIconSize / 2;
  const QPixmap icon = style()
                           ->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                           .pixmap(kIconSize, kIconSize);
  painter.drawPixmap(first.left() - kIconSpace + 4, iconTop, icon);
}

int HintPanel::linkAt(const QPoint& point) const {
  for (int i = 0; i < linkCount(); ++i)
    if (links_[static_cast<std::size_t>(i)].rect.contains(point)) return i;
  return -1;
}

void HintPanel::mouseMoveEvent(QMouseEvent* event) {
  if (linkAt(event->position().toPoint()) >= 0)
    setCursor(Qt::PointingHandCursor);
  else
    unsetCursor();
  QWidget::mouseMoveEvent(event);
}

void HintPanel::mouseReleaseEvent(QMouseEvent* event) {
  const int index = linkAt(event->position().toPoint());
  // A click off a link, with another button, or while the panel is not fully shown goes to QWidget
  // and emits nothing.
  if (event->button() != Qt::LeftButton || index < 0 || !fullyShown()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  if (links_[static_cast<std::size_t>(index)].action == LinkAction::DeepAnalysis)
    emit deepAnalysisRequested();
  else
    emit lostFilesRequested();
}

}  // namespace bravik::ui
