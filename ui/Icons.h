#pragma once
// The images of the folder tree and the file list, by the index both views use: 0 an existing
// file, 1 a folder, 2 a deleted file, 3 a deleted folder, 4 a folder that holds or leads to
// deleted entries, 5 the files found by type, 6 a recycle bin, 7 a recycle bin with deleted
// entries. Icons come from the icon theme (ui/ThemeIcons); the marks of deleted entries are drawn
// over them here.
#include <QIcon>

namespace bravik::ui {

inline constexpr int kImageCount = 8;

// The icon of image `index`; an empty icon for an index outside 0..7.
QIcon imageIcon(int index);

}  // namespace bravik::ui
