/*
 * Runs the crash reporter. It loads the resource texts first, then lets offerCrashReport ask
 * whether to send the report. Without a display it asks on the terminal; with one it asks through
 * a Yes/No critical message box under a QApplication made only for that. Either path returns 0.
 */
#include "ui/CrashReportDialog.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdlib>

#include "app/CrashReportMail.h"
#include "platform/DesktopOpen.h"
#include "services/ResourceLibrary.h"

namespace bravik::ui {

namespace {

// A variable counts even when it is set to an empty value; QT_QPA_PLATFORM counts because it
// chooses Qt's platform plugin on its own.
bool hasDisplay() {
  return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr ||
         std::getenv("QT_QPA_PLATFORM") != nullptr;
}

}  // namespace

int runCrashReportDialog(int argc, char** argv, const std::string& report) {
  resources().load();
  if (!hasDisplay()) {
    offerCrashReport(report, askOnTerminal, platform::openWithDesktop);
    return 0;
  }
  // The QApplication is built only on the display path, so a terminal run never needs a display
  // connection.
  QApplication application(argc, argv);
  const auto ask = [](const std::string& question) {
    return QMessageBox::critical(nullptr, "Bravik", QString::fromStdString(question),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  offerCrashReport(report, ask, platform::openWithDesktop);
  return 0;
}

}  // namespace bravik::ui
