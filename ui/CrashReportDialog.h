#pragma once
// `bravik --crash-report REPORT`: the reporter that a crashed bravik starts (see
// app/CrashReporter.h). With a display it asks with an error message box (Yes/No, caption
// "Bravik"); without one it asks on the terminal. On Yes the mail program opens with the report.
#include <string>

namespace bravik::ui {

int runCrashReportDialog(int argc, char** argv, const std::string& report);

}  // namespace bravik::ui
