/*
 * Draws the splash picture in code and shows it as one frameless, topmost window, tracked by a
 * static QPointer. Two things end the splash: a single-shot timer, and an event filter installed
 * on the whole application that reacts to the first key or mouse press. Both call close.
 * closeEvent stops the timer, removes the filter and emits closing; WA_DeleteOnClose then deletes
 * the widget. That deletion nulls shown_, so current() returns null and a later showSplash makes a
 * new splash.
 */
#include "ui/SplashScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik::ui {

namespace {

constexpr int kWidth = 420;
constexpr int kHeight = 240;

// Only presses count as input that ends the splash; mouse moves, key releases and every other
// event leave it up.
bool closesSplash(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
      return true;
    default:
      return false;
  }
}

}  // namespace

// A QPointer becomes null when its widget is deleted, so it never points at a closed splash.
QPointer<SplashScreen> SplashScreen::shown_;

SplashScreen::SplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      picture_(picture()) {
  setAttribute(Qt::WA_DeleteOnClose);
  // The window takes the picture's fixed size of 420 by 240.
  setFixedSize(picture_.size());
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &QWidget::close);
  qApp->installEventFilter(this);
}

SplashScreen* SplashScreen::showSplash() {
  // A second call returns the splash already up and does not restart its timer.
  if (shown_) return shown_;
  shown_ = new SplashScreen;
  // Without a primary screen, the splash stays at its default position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), shown_->size());
    // On a 1920 by 1080 screen, the 420 by 240 frame is centred with its top-left near (750, 420).
    frame.moveCenter(screen->geometry().center());
    shown_->move(frame.topLeft());
  }
  shown_->show();
  shown_->timer_.start(kShowMs);
  return shown_;
}

SplashScreen* SplashScreen::current() { return shown_; }

QPixmap SplashScreen::picture() {
  QPixmap pixmap(kWidth, kHeight);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, 0, kHeight);
  background.setColorAt(0, QColor(0x2B, 0x4C, 0x7E));
  background.setColorAt(1, QColor(0x13, 0x22, 0x3A));
  painter.fillRect(pixmap.rect(), background);
  painter.setPen(QColor(0x87, 0x87, 0x87));
  // The rectangle is shrunk by one pixel on the right and bottom so the border lines fall inside
  // the pixmap.
  painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));

  QFont title = QApplication::font();
  title.setPixelSize(56);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 40, kWidth, 90), Qt::AlignCenter, QString::fromStdString(resourceText(TextId::ProgramName)));

  QFont line = QApplication::font();
  line.setPixelSize(15);
  painter.setFont(line);
  painter.setPen(QColor(0xD0, 0xDC, 0xEE));
  painter.drawText(QRect(0, 140, kWidth, 30), Qt::AlignCenter,
                   QString::fromStdString(resourceText(TextId::ProgramSummary)));
  return pixmap;
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event) {
  // The filter closes the splash but never consumes the event, so the key or click still reaches
  // its target.
  if (closesSplash(event->type()) && isVisible()) close();
  return QWidget::eventFilter(watched, event);
}

void SplashScreen::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

void SplashScreen::closeEvent(QCloseEvent* event) {
  // The timer is stopped and the filter removed before closing, so neither can call close again on
  // a widget about to be deleted.
  timer_.stop();
  qApp->removeEventFilter(this);
  emit closing();
  QWidget::closeEvent(event);
}

}  // namespace bravik::ui
