#pragma once
// The reporter's side of a crash: the program started with `kCrashReportArgument` and a report
// (CrashReporter) asks the user whether to send it and, on Yes, opens the user's mail program
// with a message to the support address. The message is only composed: the user sees it, may
// change it, and sends it or not.
#include <functional>
#include <string>

namespace bravik {

// Resource text 61324; the built-in English text when the resource library has no such text
// (or is not loaded).
std::string crashQuestionText();

// "mailto:<support>?subject=Bravik 4.0 Crash Report&body=<report>", the subject and the report
// percent-encoded, every line break as %0D%0A and one more at the end.
std::string crashMailUrl(const std::string& report);

// Asks `ask` (the question text; true for Yes) and on Yes hands the mail link to `open`.
// Returns whether a mail was composed.
bool offerCrashReport(const std::string& report, const std::function<bool(const std::string&)>& ask,
                      const std::function<bool(const std::string&)>& open);

// The question on the terminal (/dev/tty): true when the user answers y or yes. False when there
// is no terminal to ask on.
bool askOnTerminal(const std::string& question);

}  // namespace bravik
