#pragma once
// The start and end of the program that need no window, shared by the command-line front end and
// the windowed program (which goes on to the splash and the main window).
#include "app/ApplicationContext.h"

namespace bravik {

inline constexpr const char* kRegistryRoot = "HKEY_CURRENT_USER\\Software\\Ternwick\\Bravik";
inline constexpr const char* kHelpFileName = "Bravik.chm";

// Each argument after the program name is compared with "debug" and "info", ignoring case;
// other arguments are ignored.
CommandLineFlags readCommandLine(int argc, const char* const argv[]);

// Loads the resource library (when it is missing the user is told and the result is false: the
// program must end), opens the registry root, loads the SettingsStore (an empty output folder
// becomes the default one and is saved at once), finds the program directory and the help file,
// loads the GuiStateStore and reads the command line into `app`; with "debug" the program-wide
// debug log is enabled and opened (app/DebugLog.h). Partition admission is then routed through
// the analysers (fs/AnalyzerFactory.h), and the signature library is bound and installed
// (signatures/ProgramSignatureLibrary.h). Registry failures leave the defaults in place and are
// not reported.
bool startUp(ApplicationContext& app, int argc, const char* const argv[]);

// Saves the GuiStateStore, then the SettingsStore; failures are ignored.
void shutDown(ApplicationContext& app);

}  // namespace bravik
