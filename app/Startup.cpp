#include "app/Startup.h"

#include <strings.h>

#include "services/DebugLog.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "fs/AnalyzerFactory.h"
#include "platform/DynamicLibrary.h"
#include "platform/HomeDirectory.h"
#include "signatures/ProgramSignatureLibrary.h"

namespace bravik {

CommandLineFlags readCommandLine(int argc, const char* const argv[]) {
  CommandLineFlags flags;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (strcasecmp(argv[i], "debug") == 0) flags.debug = true;
    if (strcasecmp(argv[i], "info") == 0) flags.info = true;
  }
  return flags;
}

bool startUp(ApplicationContext& app, int argc, const char* const argv[]) {
  if (!resources().loadOrExplain()) return false;

  app.registry.openRoot(kRegistryRoot);

  app.settings.setKeyName("\\Settings");
  app.settings.setParent(&app.registry);
  app.settings.loadAll();
  if (app.settings.strRecoverOutputFolder().empty())
    app.settings.setStrRecoverOutputFolder(
        platform::expandHome(resourceText(TextId::DefaultOutputFolder)));

  app.programDirectory = platform::programDirectory();
  app.helpFilePath = app.programDirectory + "/" + kHelpFileName;

  app.guiState.setKeyName("\\GUI");
  app.guiState.setParent(&app.registry);
  app.guiState.loadAll();

  app.flags = readCommandLine(argc, argv);
  if (app.flags.debug) startProgramLog();
  // Partitions found on disks are admitted through the analyser of their file system.
  installAnalyserAdmissionProbe();
  // The signature search, when libsigprobe.so is there and speaks our version; without it the
  // analysers say in their reports that it is missing.
  installSignatureLibrary();
  return true;
}

void shutDown(ApplicationContext& app) {
  app.guiState.saveAll();
  app.settings.saveAll();
}

}  // namespace bravik
