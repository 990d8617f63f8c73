/*
 * Derives the first window rectangle from the screen size alone.
 */
#include "ui/WindowGeometry.h"

namespace bravik::ui {

QRect defaultWindowRect(const QSize& screen) {
  if (screen.isEmpty()) return {60, 60, 640, 400};
  QRect rect;
  if (screen.width() > 800) {
    // For a screen 1920 wide: width 1440, left (1920 − 1440) / 2 = 240.
    rect.setWidth(screen.width() * 3 / 4);
    rect.moveLeft((screen.width() - rect.width()) / 2);
  } else {
    // The right edge then lands 30 pixels inside the screen's width.
    rect.setLeft(30);
    rect.setWidth(screen.width() - 60);
  }
  if (screen.height() > 600) {
    rect.setHeight(screen.height() * 2 / 3);
    rect.moveTop((screen.height() - rect.height()) / 2);
  } else {
    rect.setTop(30);
    rect.setHeight(screen.height() - 60);
  }
  return rect;
}

}  // namespace bravik::ui
