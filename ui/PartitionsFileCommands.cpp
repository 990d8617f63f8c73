/*
 * Saves and loads the partition list as .qxp files chosen in a Qt file dialog. Both commands share
 * choosePartitionsFile, which starts in the last folder used, else in Documents, and remembers the
 * folder of each accepted path. Failures are told by message box: save codes above kLastSystemCode
 * as a numbered message, others through ShowResultCode.
 */
#include "ui/PartitionsFileCommands.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/settings/SettingsStore.h"
#include "base/Prompter.h"
#include "base/TextFormat.h"
#include "partitions/DeviceList.h"
#include "services/ResourceLibrary.h"
#include "services/ShowResultCode.h"
#include "services/TextIds.h"
#include "ui/DiskImageChooser.h"

namespace bravik::ui {

namespace {

constexpr const char* kPartitionsExtension = "qxp";
// Codes at or below this one come from the operating system; those above are the program's own.
constexpr ResultCode kLastSystemCode = 0x8566FFFF;

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// "Partitions files (*.qxp)|*.qxp|", then for opening "All files (*.*)|*.*|", ended by "|".
QString filter(bool saving) {
  QString resourceFilter = text(TextId::PartitionsFiles) + " (*.qxp)|*.qxp|";
  if (!saving) resourceFilter += text(TextId::AllFiles) + " (*.*)|*.*|";
  // fileDialogFilter takes the list in this pipe-separated form, closed by one more "|".
  return fileDialogFilter(resourceFilter + "|");
}

// The path the user chose, empty when cancelled; the folder is kept for the next time.
QString choosePartitionsFile(QWidget* window, SettingsStore& settings, bool saving) {
  QString folder = QString::fromStdString(settings.strLastPartitionInfoPath());
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QFileDialog dialog(window, text(saving ? TextId::SavePartitionsTitle : TextId::OpenPartitionsTitle),
                     folder, filter(saving));
  dialog.setObjectName(saving ? "savePartitionsDialog" : "openPartitionsDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDefaultSuffix(kPartitionsExtension);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Opening accepts only an existing file; saving accepts any name and proposes partitions.qxp.
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (saving) dialog.selectFile(QString("partitions.") + kPartitionsExtension);
  // An empty result means cancelled, and the stored folder is then left as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().first();
  settings.setStrLastPartitionInfoPath(QFileInfo(path).absolutePath().toStdString());
  return path;
}

void tell(const std::string& message, MessageIcon icon) {
  prompter().messageBox(message, resourceText(TextId::ProgramName), icon, MessageButtons::Ok);
}

}  // namespace

bool savePartitionsCommand(QWidget* window, const DeviceList& devices, SettingsStore& settings) {
  const QString path = choosePartitionsFile(window, settings, true);
  if (path.isEmpty()) return false;
  const ResultCode code = devices.SavePartitions(path.toStdString());
  if (succeeded(code)) return true;
  // A code above 0x8566FFFF, e.g. 0x85670001, is shown by its number in the not-saved message;
  // codes at or below it go to ShowResultCode.
  if (code > kLastSystemCode)
    tell(formatText(resourceText(TextId::PartitionsNotSaved), {static_cast<unsigned>(code)}), MessageIcon::Error);
  else
    ShowResultCode(code);
  return false;
}

unsigned loadPartitionsCommand(QWidget* window, DeviceList& devices, SettingsStore& settings) {
  const QString path = choosePartitionsFile(window, settings, false);
  if (path.isEmpty()) return 0;
  std::uint32_t added = 0;
  const ResultCode code = devices.LoadPartitions(path.toStdString(), added);
  // A file in the wrong format gets its own message; other failures below 0x85670000 go to
  // ShowResultCode, and failures at or above it get no message of their own.
  if (code == kPartitionsFileFormat)
    tell(resourceText(TextId::NotAPartitionsFile), MessageIcon::Error);
  else if (failed(code) && code < 0x85670000)
    ShowResultCode(code);
  // What was merged before a failure stays, so the count is told in every case.
  tell(formatText(resourceText(TextId::PartitionsAdded), {static_cast<unsigned>(added)}), MessageIcon::Information);
  // The count is returned even when the load failed partway, so callers see what was merged.
  return added;
}

}  // namespace bravik::ui
