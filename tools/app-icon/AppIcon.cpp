// Draws the program's icon at the sizes of the hicolor icon theme, as PNG files named
// SIZE.png in the folder given: a disk platter in its case, with a green arrow turning back to
// the platter, for files brought back. Drawn from the same shapes at every size, so that the
// small sizes stay sharp without a separate drawing each.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage draw(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 64.0, size / 64.0);

  // The case.
  QLinearGradient metal(0, 4, 0, 60);
  metal.setColorAt(0, QColor(0x77, 0x84, 0x90));
  metal.setColorAt(1, QColor(0x3d, 0x46, 0x50));
  painter.setPen(QPen(QColor(0x2a, 0x30, 0x36), 1.5));
  painter.setBrush(metal);
  painter.drawRoundedRect(QRectF(6, 4, 52, 56), 7, 7);

  // The platter and its spindle.
  QRadialGradient platter(QPointF(28, 26), 24);
  platter.setColorAt(0, QColor(0xf4, 0xf6, 0xf8));
  platter.setColorAt(1, QColor(0xa9, 0xb4, 0xbe));
  painter.setPen(QPen(QColor(0x5a, 0x64, 0x6e), 1));
  painter.setBrush(platter);
  painter.drawEllipse(QPointF(32, 28), 21, 21);
  painter.setBrush(QColor(0x5a, 0x64, 0x6e));
  painter.drawEllipse(QPointF(32, 28), 3.5, 3.5);

  // The arrow turning back.
  QPainterPath arc;
  arc.arcMoveTo(QRectF(30, 30, 26, 26), 200);
  arc.arcTo(QRectF(30, 30, 26, 26), 200, -250);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QColor(0x1f, 0x7a, 0x2e), 7.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(arc);
  painter.setPen(QPen(QColor(0x4c, 0xc2, 0x4f), 4.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(arc);
  QPainterPath head;
  head.moveTo(24, 37);
  head.lineTo(38, 38);
  head.lineTo(29, 49);
  head.closeSubpath();
  painter.setPen(QPen(QColor(0x1f, 0x7a, 0x2e), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(QColor(0x4c, 0xc2, 0x4f));
  painter.drawPath(head);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: app-icon FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  for (const int size : kSizes) {
    const QString file = QString("%1/%2.png").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    if (!draw(size).save(file, "PNG")) {
      std::fprintf(stderr, "app-icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
