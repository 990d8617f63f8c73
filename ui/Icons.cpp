#include "ui/Icons.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

#include <array>

namespace bravik::ui {

namespace {

constexpr int kSize = 16;

// A file or folder icon of the style, with a mark drawn over it: a red cross for deleted
// entries, an orange dot for folders that lead to deleted entries.
enum class Mark { None, Deleted, Leads };

QIcon drawn(QStyle::StandardPixmap base, Mark mark) {
  QPixmap pixmap = QApplication::style()->standardIcon(base).pixmap(kSize, kSize);
  if (mark == Mark::None) return QIcon(pixmap);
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

QIcon themed(const char* name, QStyle::StandardPixmap base, Mark mark) {
  // A themed icon carries no mark, so only unmarked images take one from the theme.
  if (mark == Mark::None && QIcon::hasThemeIcon(name)) return QIcon::fromTheme(name);
  return drawn(base, mark);
}

}  // namespace

QIcon imageIcon(int index) {
  static std::array<QIcon, kImageCount> icons;
  static bool made = false;
  if (!made) {
    icons = {themed("text-x-generic", QStyle::SP_FileIcon, Mark::None),
             themed("folder", QStyle::SP_DirIcon, Mark::None),
             drawn(QStyle::SP_FileIcon, Mark::Deleted),
             drawn(QStyle::SP_DirIcon, Mark::Deleted),
             drawn(QStyle::SP_DirIcon, Mark::Leads),
             themed("folder-saved-search", QStyle::SP_FileDialogContentsView, Mark::None),
             themed("user-trash", QStyle::SP_TrashIcon, Mark::None),
             drawn(QStyle::SP_TrashIcon, Mark::Leads)};
    made = true;
  }
  if (index < 0 || index >= kImageCount) return {};
  return icons[static_cast<std::size_t>(index)];
}

}  // namespace bravik::ui
