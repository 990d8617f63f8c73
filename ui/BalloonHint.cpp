/*
 * A balloon reaches the screen by two paths. popUp checks balloonMayPopUp, fills in the text and
 * starts the single-shot delay_, whose timeout calls showNow. attach filters one target's events:
 * watchTarget restarts hover_ on moves, and hoverTimeout shows the balloon when the mouse stayed
 * within the slack, then filters the whole application so watchAway can hide it. showNow places
 * the window so the stem's tip lies on target_; outline() gives the shape used for both the mask
 * and the painting, and hideEvent records the closing and removes the application filter.
 */
#include "ui/BalloonHint.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "app/BalloonRules.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

// A fixed text width makes the wrapped label's height, and so the balloon's size, depend only on
// the text.
constexpr int kTextWidth = 260;
constexpr int kCorner = 8;
constexpr int kStemWidth = 16;
constexpr int kStemInset = 24;  // from the balloon's side to the stem's foot
constexpr int kSideMargin = 10;
constexpr int kEndMargin = 6;

}  // namespace

BalloonHint::BalloonHint(SettingsStore& settings, QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint), settings_(settings) {
  // A Qt::ToolTip window that shows without activation leaves keyboard focus with the owner.
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* icon = new QLabel(this);
  icon->setPixmap(
      style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(32, 32));
  icon->setAlignment(Qt::AlignTop);
  text_ = new QLabel(this);
  text_->setWordWrap(true);
  text_->setFixedWidth(kTextWidth);
  suppress_ = new QCheckBox(QString::fromStdString(resourceText(TextId::DontShowAgain)), this);
  suppress_->setObjectName("557");
  auto* close = new QPushButton(QString::fromStdString(resourceText(TextId::Close)), this);
  close->setObjectName("556");
  close->setFlat(true);
  // Closing goes through hideBalloon, so hideEvent records the closing with the check box's state.
  connect(close, &QPushButton::clicked, this, &BalloonHint::hideBalloon);

  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(text_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(suppress_);
  bottom->addStretch(1);
  bottom->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin);
  layout->addLayout(top);
  layout->addLayout(bottom);

  delay_.setSingleShot(true);
  delay_.setInterval(kPopUpDelayMs);
  connect(&delay_, &QTimer::timeout, this, &BalloonHint::showNow);
  hover_.setSingleShot(true);
  hover_.setInterval(kHoverDelayMs);
  connect(&hover_, &QTimer::timeout, this, &BalloonHint::hoverTimeout);
}

// hoverTarget_ is a QPointer, so a destroyed previous target reads as null and is skipped;
// stopping hover_ keeps a pending timeout from showing the old text; a null target detaches.
void BalloonHint::attach(QWidget* target, std::uint32_t textId) {
  if (hoverTarget_) hoverTarget_->removeEventFilter(this);
  hoverTarget_ = target;
  hoverTextId_ = textId;
  hover_.stop();
  if (target) target->installEventFilter(this);
}

bool BalloonHint::popUp(std::uint32_t textId, const QPoint& globalPoint) {
  if (!balloonMayPopUp(settings_, textId)) return false;
  // Hiding comes before textId_ and the check box change, because hideEvent records the balloon
  // being replaced using those two values.
  hideBalloon();
  textId_ = textId;
  target_ = globalPoint;
  text_->setText(QString::fromStdString(resourceText(textId)));
  suppress_->setChecked(false);
  delay_.start();
  return true;
}

bool BalloonHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == hoverTarget_) watchTarget(event);
  // One event can feed both watchers; the filter passes every event on to QWidget::eventFilter
  // rather than returning true itself.
  if (shownByHover_) watchAway(event);
  return QWidget::eventFilter(watched, event);
}

// A mouse move over the target starts the rest timer; keys, clicks and leaving cancel it.
void BalloonHint::watchTarget(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove: {
      // The timer runs from the last move farther than the slack, so it times a rest.
      hoverLast_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      // Example with a slack of 10: after the timer starts at (100,100), a move to (104,103) is 7
      // away and leaves it running; a move to (108,105) is 13 away and restarts it from there.
      // Nothing restarts while the balloon shows or a popUp is pending.
      const bool rested = (hoverLast_ - hoverStart_).manhattanLength() < kHoverSlack;
      if (!isVisible() && !delay_.isActive() && (!hover_.isActive() || !rested)) {
        hoverStart_ = hoverLast_;
        hover_.start();
      }
      break;
    }
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Leave:
      hover_.stop();
      break;
    default:
      break;
  }
}

void BalloonHint::hoverTimeout() {
  // hoverLast_ changes on every move, even while the timer is not restarted, so the distance is
  // checked again at timeout.
  if ((hoverLast_ - hoverStart_).manhattanLength() >= kHoverSlack) return;
  if (!balloonMayShowOnHover(settings_, hoverTextId_)) return;
  textId_ = hoverTextId_;
  target_ = hoverLast_;
  text_->setText(QString::fromStdString(resourceText(textId_)));
  suppress_->setChecked(false);
  shownByHover_ = true;
  // The application-wide filter exists only while shownByHover_ is set; hideEvent removes it.
  qApp->installEventFilter(this);  // to see the mouse leave, wherever it goes
  showNow();
}

// A balloon shown by hovering hides when the mouse moves away from the point outside it.
void BalloonHint::watchAway(QEvent* event) {
  if (event->type() != QEvent::MouseMove || !isVisible()) return;
  const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
  // Example: target (200,300) and the mouse at (206,305) outside the frame is 11 away, beyond the
  // slack of 10, so the balloon hides.
  if (!frameGeometry().contains(at) && (at - target_).manhattanLength() > kHoverSlack)
    hideBalloon();
}

void BalloonHint::hideBalloon() {
  delay_.stop();
  hide();
}

// The stem's tip lies on the target point; the body sits above it, or below it when the screen
// has no room above. The body extends to the left of the point when there is room for it.
void BalloonHint::showNow() {
  // A previous showNow added kStemHeight to one margin, so the plain margins are restored first
  // and sizeHint measures the body alone.
  layout()->setContentsMargins(kSideMargin, kEndMargin, kSideMargin, kEndMargin);
  const QSize body = layout()->sizeHint();
  const QScreen* screen = QGuiApplication::screenAt(target_);
  // With no screen at the point, a 16384-pixel square from the origin stands in, so the clamps
  // below still have bounds.
  const QRect area =
      screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1 << 14, 1 << 14));
  // Example: target y 50, body 80 high, stem 20: 50 - 80 - 20 = -50 lies above an area top of 0,
  // so the stem goes at the top and the body below the point.
  stemAtTop_ = target_.y() - body.height() - kStemHeight < area.top();
  // Example: target x 400, body 300 wide: x = 124, putting the point 24 pixels in from the body's
  // right side; std::max keeps the upper bound valid when the body is wider than the area.
  const int x = std::clamp(target_.x() - body.width() + kStemInset, area.left(),
                           std::max(area.left(), area.right() - body.width()));
  // The stem's tip is the window's first row (stem at the top) or its last row.
  const int y = stemAtTop_ ? target_.y() : target_.y() - body.height() - kStemHeight + 1;
  // The stem's band is added to the top or bottom margin, so the label and buttons stay inside the
  // body.
  const int stemTop = stemAtTop_ ? kStemHeight : 0;
  layout()->setContentsMargins(kSideMargin, kEndMargin + stemTop, kSideMargin,
                               kEndMargin + kStemHeight - stemTop);
  setGeometry(x, y, body.width(), body.height() + kStemHeight);
  show();
  raise();
}

QPainterPath BalloonHint::outline() const {
  // The body leaves out the stem's band, and the - 1 keeps the pen's right and bottom edges inside
  // the widget.
  const QRectF bodyRect = stemAtTop_
                              ? QRectF(0, kStemHeight, width() - 1, height() - kStemHeight - 1)
                              : QRectF(0, 0, width() - 1, height() - kStemHeight - 1);
  QPainterPath body;
  body.addRoundedRect(bodyRect, kCorner, kCorner);
  // Example: width 300 and the tip at local x 276 give footX 260, so the stem's foot spans 260 to
  // 276; both clamps keep the stem clear of the rounded corners.
  const qreal tipX = std::clamp<qreal>(mapFromGlobal(target_).x(), kCorner, width() - kCorner - 1);
  const qreal footX =
      std::clamp<qreal>(tipX - kStemWidth, kCorner, width() - kCorner - kStemWidth - 1);
  // The foot sits one pixel inside the body, so the two shapes overlap instead of touching along
  // an edge, and united() gives one outline.
  const qreal footY = stemAtTop_ ? bodyRect.top() + 1 : bodyRect.bottom() - 1;
  const qreal tipY = stemAtTop_ ? 0 : height() - 1;
  QPainterPath stem;
  stem.moveTo(footX, footY);
  stem.lineTo(tipX, tipY);
  stem.lineTo(footX + kStemWidth, footY);
  stem.closeSubpath();
  return body.united(stem);
}

void BalloonHint::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The mask clips the window to the callout, leaving the corners and the area beside the stem
  // transparent; it is rebuilt on each resize because the outline depends on the size.
  setMask(QRegion(outline().toFillPolygon().toPolygon()));
}

void BalloonHint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(palette().toolTipBase());
  painter.setPen(palette().toolTipText().color());
  painter.drawPath(outline());
}

void BalloonHint::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (shownByHover_) {
    qApp->removeEventFilter(this);
    shownByHover_ = false;
  }
  // textId_ 0 means no balloon has been set up yet; hides initiated by the window system are not
  // recorded.
  if (textId_ != 0 && !event->spontaneous())
    recordBalloonClosed(settings_, textId_, suppress_->isChecked());
}

}  // namespace bravik::ui
