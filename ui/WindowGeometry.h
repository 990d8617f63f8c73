#pragma once
// Where the main window opens the first time: a size taken from the screen, centred, before any
// placement was saved.
#include <QRect>

namespace bravik::ui {

// Wider than 800: three quarters of the width, centred; else 30 pixels from each side. Higher
// than 600: two thirds of the height, centred; else 30 pixels from top and bottom. Without a
// screen (an empty size): 640 × 400 at (60, 60).
QRect defaultWindowRect(const QSize& screen);

}  // namespace bravik::ui
