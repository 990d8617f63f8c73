/*
 * Loads the resource library, prints the report on standard error and offers to mail it; returns 0
 * whatever the answer.
 */
#include "cli/CrashReportCommand.h"

#include <cstdio>

#include "app/CrashReportMail.h"
#include "platform/DesktopOpen.h"
#include "services/ResourceLibrary.h"

namespace bravik::cli {

int runCrashReportCommand(const std::string& report) {
  resources().load();
  std::fprintf(stderr, "bravik-cli crashed:\n%s\n", report.c_str());
  offerCrashReport(report, askOnTerminal, platform::openWithDesktop);
  return 0;
}

}  // namespace bravik::cli
