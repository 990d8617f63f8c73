#include "ui/DiskImageChooser.h"

#include <QDir>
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
  // A folder that is not there would be taken for a file name and fill the name box.
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
  QFileDialog dialog(parent, QString::fromStdString(resourceText(TextId::OpenDiskImage)), folder,
                     fileDialogFilter(QString::fromStdString(resourceText(TextId::DiskImageFilter))));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The name box starts empty; the filter is the one chosen last time.
  dialog.selectFile(QString());
  if (settings && !settings->strLastDiscImageFilter().empty())
    dialog.selectNameFilter(QString::fromStdString(settings->strLastDiscImageFilter()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return nullptr;
  const QString path = dialog.selectedFiles().first();
  if (settings) {
    settings->setStrLastDiscImagePath(QFileInfo(path).absolutePath().toStdString());
    settings->setStrLastDiscImageFilter(dialog.selectedNameFilter().toStdString());
  }
  return devices.AddImage(path.toStdString());
}

}  // namespace bravik::ui
