#include "ui/ThemeIcons.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

namespace bravik::ui {

void useIconTheme() {
  // Platforms without a desktop theme (offscreen, minimal) search no folder of the system; the
  // themes are installed under the data folders' icons/.
  QStringList paths = QIcon::themeSearchPaths();
  for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
    const QString icons = QDir(data).filePath(QStringLiteral("icons"));
    if (!paths.contains(icons) && QDir(icons).exists()) paths << icons;
  }
  QIcon::setThemeSearchPaths(paths);
  QIcon::setFallbackThemeName(QString::fromLatin1(kFallbackIconTheme));
  // "hicolor" is the base every theme inherits, not a theme of its own: a platform that names
  // it (or nothing) has no icon theme.
  const QString current = QIcon::themeName();
  if (current.isEmpty() || current == QLatin1String("hicolor"))
    QIcon::setThemeName(QString::fromLatin1(kFallbackIconTheme));
}

QIcon themeIcon(std::initializer_list<const char*> names, QStyle::StandardPixmap fallback) {
  for (const char* name : names) {
    if (!name) continue;
    const QString themed = QString::fromLatin1(name);
    if (QIcon::hasThemeIcon(themed)) return QIcon::fromTheme(themed);
  }
  return QApplication::style()->standardIcon(fallback);
}

}  // namespace bravik::ui
