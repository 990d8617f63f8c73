#pragma once
// The program-wide state fixed at start-up and shared by the front ends: the registry access
// shared by both stores, the two stores, where the program lives, and the command-line modes.
// Filled by startUp (app/Startup.h); one per process, owned by the front end's main.
#include <string>

#include "app/settings/GuiStateStore.h"
#include "app/settings/RegistryKey.h"
#include "app/settings/SettingsStore.h"

namespace bravik {

// The modes chosen on the command line.
struct CommandLineFlags {
  bool debug = false;  // write the debug log "_log.txt" (see defaultDebugLogPath in DebugLog.h)
  bool info = false;   // the info mode: record dumps and the partition-search disk dump
};

struct ApplicationContext {
  RegistryKey registry;  // root "HKEY_CURRENT_USER\Software\Ternwick\Bravik"
  SettingsStore settings;
  GuiStateStore guiState;
  std::string programDirectory;  // without a trailing slash
  std::string helpFilePath;
  CommandLineFlags flags;
};

}  // namespace bravik
