#pragma once
// The images of the device tree, by the index its items carry: 0 a fixed volume, 1 a removable
// volume, 2 a group item, 3 to 7 partitions from the most to the least certain (a green to red
// mark over a partition icon); opened disk image files have an icon of their own. Icons come
// from the desktop's icon theme where it has a fitting one, else from the style.
#include <QIcon>

namespace bravik::ui {

inline constexpr int kDeviceImageCount = 8;

// The icon of device image `index`; an empty icon for an index outside 0..7.
QIcon deviceIcon(int index);
// The icon of an opened disk image file.
QIcon diskImageIcon();

}  // namespace bravik::ui
