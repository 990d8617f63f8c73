/*
 * Builds the crash question and the mailto link for a report, and asks the question through a
 * caller's callback or on the terminal. In offerCrashReport the question goes to `ask`, and only a
 * Yes hands the composed link to `open`.
 */
#include "app/CrashReportMail.h"

#include <cstdio>

#include "app/SupportMailUrl.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"

namespace bravik {

namespace {

constexpr const char* kBuiltInQuestion =
    "Unfortunately application experienced a problem running on your system and it will be closed now. "
    "However you have a possibility to send a bug report with all the information required for us to fix "
    "this problem. If you choose to proceed, an email message will be generated. You will be able to edit "
    "it and send it to our support team. The message WILL NOT be sent automatically without your notice. "
    "We will provide full support for you as soon as we receive the message. Do you want to proceed?";

// Turns each LF into CR LF before encoding, which gives the %0D%0A line breaks the mail link
// carries.
std::string withCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

}  // namespace

std::string crashQuestionText() {
  const std::string text = resourceText(TextId::CrashQuestion);
  return text.empty() ? kBuiltInQuestion : text;
}

std::string crashMailUrl(const std::string& report) {
  return std::string("mailto:") + kSupportAddress + "?subject=" + percentEncoded("Bravik 4.0 Crash Report") +
         "&body=" + percentEncoded(withCrLf(report) + "\r\n");
}

bool offerCrashReport(const std::string& report, const std::function<bool(const std::string&)>& ask,
                      const std::function<bool(const std::string&)>& open) {
  if (!ask(crashQuestionText())) return false;
  // The result of `open` is ignored: true means the user said Yes, not that a mail program
  // started.
  open(crashMailUrl(report));
  return true;
}

bool askOnTerminal(const std::string& question) {
  // Opens the controlling terminal itself, so the question reaches the user even when standard
  // input and output are redirected; with no terminal the answer counts as No.
  FILE* terminal = std::fopen("/dev/tty", "r+");
  if (terminal == nullptr) return false;
  std::fprintf(terminal, "Bravik: %s [y/N] ", question.c_str());
  std::fflush(terminal);
  char answer[16] = {};
  const bool read = std::fgets(answer, sizeof answer, terminal) != nullptr;
  std::fclose(terminal);
  // Only the first character counts: "y", "yes" or "Yep" all mean Yes, while an empty line or end
  // of input means No.
  return read && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace bravik
