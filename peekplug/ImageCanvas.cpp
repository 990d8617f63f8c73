/*
 * Keeps one image and paints it centred on the base-role background. It shrinks the image, keeping
 * its proportions, only when kFlagFitImages is set and the image exceeds the widget; smaller
 * images are never enlarged.
 */
#include "peekplug/ImageCanvas.h"

#include <QPainter>

#include "peekplug/ViewFlags.h"

namespace peekplug {

ImageCanvas::ImageCanvas(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void ImageCanvas::setImage(QImage image) {
  image_ = std::move(image);
  update();
}

void ImageCanvas::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  QSize shown = image_.size();
  if (viewFlag(kFlagFitImages) && (shown.width() > width() || shown.height() > height()))
    shown.scale(size(), Qt::KeepAspectRatio);
  // Without fitting, a larger image gets negative offsets and is cut evenly on both sides.
  const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, image_);
}

}  // namespace peekplug
