#include "ui/DiskImageChooser.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "app/settings/SettingsStore.h"
#include "partitions/DeviceList.h"

namespace bravik::ui {

QString fileDialogFilter(const QString& resourceFilter) {
  const QStringList parts = resourceFilter.split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2) {
    QString description = parts[i];
    // The description may show its patterns already; Qt reads them from the parentheses.
    const qsizetype open = description.lastIndexOf(" (");
    if (open > 0 && description.endsWith(')')) description.truncate(open);
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    if (patterns.isEmpty()) break;
    for (QString& pattern : patterns)
      if (pattern == "*.*") pattern = "*";
    filters << description + " (" + patterns.join(' ') + ")";
  }
  return filters.join(";;");
}

Ref<ImageInfo> chooseDiskImage(QWidget* parent, DeviceList& devices, SettingsStore* settings) {
  QString folder = settings ? QString::fromStdString(settings->strLastDiscImagePath()) : QString();
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QFileDialog dialog(parent, QString::fromStdString(resourceText(TextId::OpenDiskImage)), folder,
                     fileDialogFilter(QString::fromStdString(resourceText(TextId::DiskImageFilter))));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
  const QString path = dialog.selectedFiles().first();
  if (settings) settings->setStrLastDiscImagePath(QFileInfo(path).absolutePath().toStdString());
  return devices.AddImage(path.toStdString());
}

}  // namespace bravik::ui
