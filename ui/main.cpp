// The windowed program: start-up (resource library, settings, command line), the splash, then
// the main window; at the end the settings and the window state are saved.
#include <QApplication>
#include <QDBusConnection>

#include "app/CrashReporter.h"
#include "app/Startup.h"
#include "platform/DiskNamespace.h"
#include "ui/CMainFrame.h"
#include "ui/CrashReportDialog.h"
#include "ui/DialogPrompter.h"
#include "ui/SplashScreen.h"
#include "ui/ThemeIcons.h"
#include "ui/UDisksDeviceAccess.h"

int main(int argc, char** argv) {
  // A crash offers its report through a fresh copy of this program (app/CrashReporter.h).
  if (argc == 3 && std::string(argv[1]) == bravik::kCrashReportArgument)
    return bravik::ui::runCrashReportDialog(argc, argv, argv[2]);
  bravik::installCrashReporter();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Bravik");
  QApplication::setOrganizationName("Ternwick");
  QApplication::setDesktopFileName("com.ternwick.Bravik");
  bravik::ui::useIconTheme();
  // Start-up may already need to tell the user something (a missing resource library).
  bravik::ui::DialogPrompter startupDialogs(nullptr);
  bravik::setPrompter(&startupDialogs);
  bravik::ApplicationContext app;
  if (!bravik::startUp(app, argc, argv)) return 1;
  if (app.settings.bShowSplash()) bravik::ui::SplashScreen::showSplash();

  // "--attach-disk IMAGE" makes an image file the next disk, as for the command line.
  const QStringList arguments = QApplication::arguments();
  for (qsizetype at = arguments.indexOf("--attach-disk"); at >= 0 && at + 1 < arguments.size();
       at = arguments.indexOf("--attach-disk", at + 2)) {
    bravik::platform::attachDiskImage(arguments[at + 1].toStdString());
  }

  // Devices this user may not read are opened through UDisks2 where it runs.
  bravik::ui::UDisksDeviceAccess deviceAccess(QDBusConnection::systemBus());
  if (deviceAccess.available()) deviceAccess.install();

  int status = 0;
  {
    bravik::ui::CMainFrame frame(app);
    // "--open IMAGE" analyses a disk image at once instead of asking for a drive.
    if (const qsizetype at = arguments.indexOf("--open"); at >= 0 && at + 1 < arguments.size())
      frame.setStartupImage(arguments[at + 1].toStdString());
    frame.show();
    status = QApplication::exec();
  }
  bravik::setPrompter(nullptr);
  bravik::shutDown(app);
  return status;
}
