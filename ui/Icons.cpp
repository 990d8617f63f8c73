#include "ui/Icons.h"

#include <QPainter>
#include <QPixmap>

#include <array>

#include "ui/ThemeIcons.h"

namespace bravik::ui {

namespace {

constexpr int kSize = 16;

// A file or folder icon of the theme with a mark drawn over it: a red cross for deleted
// entries, an orange dot for folders that lead to deleted entries.
enum class Mark { None, Deleted, Leads };

QIcon marked(const char* name, QStyle::StandardPixmap fallback, Mark mark) {
  const QIcon base = themeIcon({name}, fallback);
  if (mark == Mark::None) return base;
  QPixmap pixmap = base.pixmap(kSize, kSize);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  if (mark == Mark::Deleted) {
    painter.setPen(QPen(QColor(200, 30, 30), 2.2));
    painter.drawLine(8, 8, 15, 15);
    painter.drawLine(15, 8, 8, 15);
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 120, 20));
    painter.drawEllipse(QPointF(12, 12), 3.5, 3.5);
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon imageIcon(int index) {
  static std::array<QIcon, kImageCount> icons;
  static bool made = false;
  if (!made) {
    icons = {marked("text-x-generic", QStyle::SP_FileIcon, Mark::None),
             marked("folder", QStyle::SP_DirIcon, Mark::None),
             marked("text-x-generic", QStyle::SP_FileIcon, Mark::Deleted),
             marked("folder", QStyle::SP_DirIcon, Mark::Deleted),
             marked("folder", QStyle::SP_DirIcon, Mark::Leads),
             marked("folder-saved-search", QStyle::SP_FileDialogContentsView, Mark::None),
             marked("user-trash", QStyle::SP_TrashIcon, Mark::None),
             marked("user-trash", QStyle::SP_TrashIcon, Mark::Leads)};
    made = true;
  }
  if (index < 0 || index >= kImageCount) return {};
  return icons[static_cast<std::size_t>(index)];
}

}  // namespace bravik::ui
