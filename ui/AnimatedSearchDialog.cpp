#include "ui/AnimatedSearchDialog.h"

#include <QDialogButtonBox>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace bravik::ui {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
constexpr int kSpinnerSize = 48;
}  // namespace

AnimatedSearchDialog::AnimatedSearchDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("animatedSearchDialog");
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  // The spinner is painted by the dialog itself in the room this spacing leaves at the top.
  layout->addSpacing(kSpinnerSize + 16);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(kSpinnerSize * 4);
  setCursor(Qt::BusyCursor);
  timer_ = new QTimer(this);
  connect(timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % kSpokes;
    update();
  });
  timer_->start(kStepMs);
}

void AnimatedSearchDialog::finishSearch() {
  finishedBySearch_ = true;
  accept();
}

void AnimatedSearchDialog::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(width() / 2.0, 8 + kSpinnerSize / 2.0);
  const QColor base = palette().color(QPalette::WindowText);
  for (int spoke = 0; spoke < kSpokes; ++spoke) {
    // The spoke at the current step is the darkest; the ones behind it fade out.
    const int age = (step_ - spoke + kSpokes) % kSpokes;
    QColor colour = base;
    colour.setAlphaF(1.0 - static_cast<double>(age) / kSpokes);
    painter.setPen(QPen(colour, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, kSpinnerSize / 4.0), QPointF(0, kSpinnerSize / 2.0));
    painter.rotate(360.0 / kSpokes);
  }
}

}  // namespace bravik::ui
