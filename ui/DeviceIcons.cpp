/*
 * Builds the device images on the first call and keeps them in a function-static array. The first
 * three come from the icon theme with style fallbacks; the rest are partition icons with a
 * coloured dot painted by partitionIcon. diskImageIcon caches its single icon the same way.
 */
#include "ui/DeviceIcons.h"

#include <QPainter>
#include <QPixmap>

#include <array>

#include "ui/ThemeIcons.h"

namespace bravik::ui {

namespace {

constexpr int kSize = 16;
constexpr int kFirstPartitionImage = 3;

// A partition icon with a dot whose colour tells how certain the partition is: `level` 0 (most
// certain, green) to 4 (least, red).
QIcon partitionIcon(int level) {
  QPixmap pixmap = themeIcon({"drive-harddisk"}, QStyle::SP_DriveHDIcon).pixmap(kSize, kSize);
  // deviceIcon's loop passes levels 0 to 4, one for each of these five colours.
  static constexpr std::array<QRgb, 5> kColours = {qRgb(40, 170, 60), qRgb(150, 190, 40),
                                                   qRgb(230, 190, 30), qRgb(235, 120, 20),
                                                   qRgb(210, 40, 30)};
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::white, 1));
  painter.setBrush(QColor(kColours[static_cast<std::size_t>(level)]));
  // A centre at (11.5, 11.5) with radius 4 spans 7.5 to 15.5, so the dot sits in the bottom-right
  // corner of the 16-pixel image.
  painter.drawEllipse(QPointF(11.5, 11.5), 4, 4);
  return QIcon(pixmap);
}

}  // namespace

QIcon deviceIcon(int index) {
  static std::array<QIcon, kDeviceImageCount> icons;
  static bool made = false;
  if (!made) {
    icons[0] = themeIcon({"drive-harddisk"}, QStyle::SP_DriveHDIcon);
    icons[1] = themeIcon({"drive-removable-media"}, QStyle::SP_DriveFDIcon);
    icons[2] = themeIcon({"computer"}, QStyle::SP_ComputerIcon);
    // 8 − 3 = 5 levels fill indices 3 to 7.
    for (int level = 0; level < kDeviceImageCount - kFirstPartitionImage; ++level)
      icons[static_cast<std::size_t>(kFirstPartitionImage + level)] = partitionIcon(level);
    made = true;
  }
  if (index < 0 || index >= kDeviceImageCount) return {};
  return icons[static_cast<std::size_t>(index)];
}

QIcon diskImageIcon() {
  static const QIcon icon = themeIcon({"media-optical"}, QStyle::SP_DriveCDIcon);
  return icon;
}

}  // namespace bravik::ui
