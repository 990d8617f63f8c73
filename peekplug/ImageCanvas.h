#pragma once
// Paints one decoded image, centred; scaled down (keeping its proportions) to fit when the
// fit-images view flag is on.
#include <QImage>
#include <QWidget>

namespace peekplug {

class ImageCanvas : public QWidget {
 public:
  explicit ImageCanvas(QWidget* parent);
  void setImage(QImage image);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

}  // namespace peekplug
