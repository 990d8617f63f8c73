/*
 * Decides whether an access-denied device open can be met by restarting the program as root, and
 * if so starts the new instance through pkexec. currentRestartSetting gathers the facts about this
 * process, rootRestartArguments builds the command line from them, and reportOpenFailure combines
 * both. Passing a RestartSetting explicitly lets the decision run on a setting other than the
 * current process's.
 */
#include "ui/RootRestart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

#include "base/Prompter.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "io/OpenFailure.h"
#include "ui/UDisksDeviceAccess.h"

namespace bravik::ui {

namespace {

void passOn(QStringList& out, const QString& name, const QString& value) {
  // An unset or empty variable is left out rather than passed as "NAME=".
  if (!value.isEmpty()) out << name + "=" + value;
}

}  // namespace

RestartSetting currentRestartSetting() {
  RestartSetting setting;
  setting.runningAsRoot = geteuid() == 0;
  setting.udisks = UDisksDeviceAccess::installed();
  setting.pkexec = QStandardPaths::findExecutable("pkexec");
  setting.env = QStandardPaths::findExecutable("env");
  setting.program = QCoreApplication::applicationFilePath();
  setting.environment = QProcessEnvironment::systemEnvironment();
  return setting;
}

QStringList rootRestartArguments(const RestartSetting& setting, const QStringList& arguments) {
  const QProcessEnvironment& env = setting.environment;
  QStringList out{setting.env};
  passOn(out, "DISPLAY", env.value("DISPLAY"));
  QString xauthority = env.value("XAUTHORITY");
  // The ~/.Xauthority fallback is used only when XAUTHORITY is empty, HOME is set and the file
  // exists.
  if (xauthority.isEmpty() && env.contains("HOME")) {
    const QString fallback = QDir(env.value("HOME")).filePath(".Xauthority");
    if (QFileInfo::exists(fallback)) xauthority = fallback;
  }
  passOn(out, "XAUTHORITY", xauthority);
  QString wayland = env.value("WAYLAND_DISPLAY");
  // Example: WAYLAND_DISPLAY "wayland-0" with XDG_RUNTIME_DIR "/run/user/1000" becomes
  // "/run/user/1000/wayland-0". An absolute value stays as it is.
  if (!wayland.isEmpty() && !QDir::isAbsolutePath(wayland) && env.contains("XDG_RUNTIME_DIR"))
    wayland = QDir(env.value("XDG_RUNTIME_DIR")).filePath(wayland);
  passOn(out, "WAYLAND_DISPLAY", wayland);
  passOn(out, "QT_QPA_PLATFORM", env.value("QT_QPA_PLATFORM"));
  // The result is env, then the NAME=value pairs, the program and the original arguments, all of
  // which pkexec runs as one command.
  out << setting.program << arguments;
  return out;
}

bool reportOpenFailure(ResultCode error, const QStringList& arguments,
                       const std::function<void()>& closeRunning, const RestartSetting& setting) {
  // Only access denied qualifies, and only when not root, without UDisks2, and with both pkexec
  // and env found.
  const bool restartHelps = error == rc::WinAccessDenied && !setting.runningAsRoot && !setting.udisks &&
                            !setting.pkexec.isEmpty() && !setting.env.isEmpty();
  if (!restartHelps) {
    showDeviceOpenFailure(error);
    return false;
  }
  const PromptAnswer answer = prompter().messageBox(resourceText(TextId::RestartAsRoot), resourceText(TextId::ProgramName),
                                                    MessageIcon::Question, MessageButtons::YesNo);
  // On No, nothing else is shown.
  if (answer != PromptAnswer::Yes) return false;
  // If pkexec cannot be started, the original failure is shown after all.
  if (!QProcess::startDetached(setting.pkexec, rootRestartArguments(setting, arguments))) {
    showDeviceOpenFailure(error);
    return false;
  }
  // The running instance is closed only after the new one has started.
  closeRunning();
  return true;
}

}  // namespace bravik::ui
