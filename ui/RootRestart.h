#pragma once
// What the windowed program does when a device cannot be opened. Reading disks directly needs
// root rights, which the program never asks for at start. Where UDisks2 runs, it opens denied
// devices for the user (ui/UDisksDeviceAccess), and a denial that remains is the user's answer.
// Where it does not, the user may restart the program as root through pkexec (polkit asks for
// the password): the new instance is started with the same arguments and the running one
// closes. Every other failure, and a denial where a restart cannot help (already root, no
// pkexec), is shown as usual.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include "base/ResultCode.h"

namespace bravik::ui {

// Where the restart happens: the tools it runs and the environment it passes on.
struct RestartSetting {
  bool runningAsRoot = false;
  bool udisks = false;  // UDisks2 opens denied devices for this program
  QString pkexec;  // the pkexec program; empty when it is not installed
  QString env;     // the env program, which sets the display variables for the new instance
  QString program;  // this program's file
  QProcessEnvironment environment;
};

// The setting of this process: its user, the tools found on PATH, the program's file.
RestartSetting currentRestartSetting();

// The arguments of pkexec: `env`, the display variables that are set (DISPLAY, XAUTHORITY,
// WAYLAND_DISPLAY, QT_QPA_PLATFORM), the program and `arguments`. pkexec clears the
// environment, so they are passed through env; a relative WAYLAND_DISPLAY becomes a path under
// the user's XDG_RUNTIME_DIR and a missing XAUTHORITY the user's ~/.Xauthority when it exists,
// since the new instance runs with root's home and runtime folder.
QStringList rootRestartArguments(const RestartSetting& setting, const QStringList& arguments);

// Reports that opening a device failed with `error`. For access denied, when a restart can help
// (not root, pkexec at hand, no UDisks2),
// asks (TextId::RestartAsRoot, Yes/No); on Yes starts pkexec and calls `closeRunning`, on No does nothing
// more (the question said why the open failed). Otherwise, and when pkexec cannot be started,
// shows the failure (TextId::AccessDenied for access denied). True when the new instance was started.
bool reportOpenFailure(ResultCode error, const QStringList& arguments,
                       const std::function<void()>& closeRunning,
                       const RestartSetting& setting = currentRestartSetting());

}  // namespace bravik::ui
