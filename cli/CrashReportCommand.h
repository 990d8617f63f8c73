#pragma once
// `bravik-cli --crash-report REPORT`: the reporter that a crashed bravik-cli starts (see
// app/CrashReporter.h). It shows the report on standard error, asks on the terminal whether to
// mail it, and on y opens the mail program. Without a terminal it asks nothing.
#include <string>

namespace bravik::cli {

int runCrashReportCommand(const std::string& report);

}  // namespace bravik::cli
