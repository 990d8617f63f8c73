/*
 * Carries out the main window's save-session and load-session commands. Each first checks that the
 * controller allows the command, then gets a path from a non-native file dialog that opens in the
 * remembered session folder and stores the chosen folder back. Saving writes the file under the
 * wait dialog and marks the results saved only on success. Loading first offers to save the
 * current results and clears the views, then opens the file on the calling thread under a wait
 * cursor, and only after a successful open restores it under the wait dialog. Failures are
 * reported in an error box.
 */
#include "ui/SessionCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/ScanController.h"
#include "app/session/SessionFile.h"
#include "app/settings/SettingsStore.h"
#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "ui/DiskImageChooser.h"
#include "ui/WaitDialog.h"

namespace bravik::ui {

namespace {

QString text(std::uint32_t id) { return QString::fromStdString(resourceText(id)); }

// The path the user chose in a session file dialog, empty when cancelled; the folder is kept.
QString chooseSessionFile(const SessionCommandContext& context, bool saving) {
  // An empty stored folder, such as on a first run, falls back to the user's documents folder.
  QString folder = QString::fromStdString(context.settings->strLastStatePath());
  if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QFileDialog dialog(context.window, text(saving ? TextId::SaveSessionTitle : TextId::OpenSessionTitle), folder,
                     fileDialogFilter(text(saving ? TextId::SessionSaveFilter : TextId::SessionOpenFilter)));
  dialog.setObjectName(saving ? "saveSessionDialog" : "openSessionDialog");
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDefaultSuffix(kSessionExtension);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // A cancelled dialog, or one with nothing selected, returns an empty string, which both commands
  // treat as cancel; the stored folder is then left unchanged.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString path = dialog.selectedFiles().first();
  // Only the chosen file's folder is stored, so the next dialog of either kind opens there.
  context.settings->setStrLastStatePath(QFileInfo(path).absolutePath().toStdString());
  return path;
}

void tellFailure(ResultCode code, bool loading) {
  prompter().messageBox(sessionFailureText(code, loading), resourceText(TextId::ProgramName),
                        MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace

bool saveSessionCommand(const SessionCommandContext& context) {
  ScanController& controller = *context.controller;
  if (!controller.canSaveSession()) return false;
  const QString path = chooseSessionFile(context, true);
  if (path.isEmpty()) return false;
  ResultCode code = rc::Ok;
  controller.setStatusText(resourceText(TextId::SavingSession));
  // The lambda writes `code` through its reference capture, and the check below reads it once
  // runWithWaitDialog has returned.
  runWithWaitDialog(context.window, text(TextId::SavingSession),
                    [&] { code = writeSessionFile(controller, path.toStdString()); });
  // The status text is cleared whether the save succeeded or failed.
  controller.setStatusText("");
  // A failed save leaves the results unsaved, so whoever offered the save does not go on.
  if (failed(code)) {
    tellFailure(code, false);
    return false;
  }
  controller.setResultsUnsaved(false);
  return true;
}

bool loadSessionCommand(const SessionCommandContext& context) {
  ScanController& controller = *context.controller;
  if (!controller.canLoadSession()) return false;
  // Only a Cancel answer ends the command; the other answers go on to the file dialog.
  if (controller.askSaveSession() == PromptAnswer::Cancel) return false;
  const QString path = chooseSessionFile(context, false);
  if (path.isEmpty()) return false;
  // clearViews is optional, and an empty function is skipped.
  if (context.clearViews) context.clearViews();
  controller.setStatusText(resourceText(TextId::LoadingSession));
  // The file is read and its volume found here, where the controller's analysers live; the
  // folders and the tree are restored on the worker under the wait dialog.
  OpenedSession opened;
  // The wait cursor covers only the open on this thread and is restored before any dialog appears.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ResultCode code = openSession(controller, *context.devices, path.toStdString(), opened);
  QApplication::restoreOverrideCursor();
  // When the open fails, the restore is skipped and `code` keeps the open's failure.
  if (succeeded(code))
    runWithWaitDialog(context.window, text(TextId::LoadingSession),
                      [&] { code = restoreOpenedSession(controller, opened); });
  controller.setStatusText("");
  // The results count as saved even after a failed or partial load, since whatever was loaded now
  // stands in place of the old results.
  controller.setResultsUnsaved(false);
  // A missing volume returns false without the failure box.
  if (code == kSessionVolumeAbsent) return false;
  if (failed(code)) {
    tellFailure(code, true);
    return false;
  }
  return true;
}

}  // namespace bravik::ui
