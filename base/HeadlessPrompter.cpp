#include "base/HeadlessPrompter.h"

namespace bravik {

namespace {

// Message texts are made for dialog boxes ("\r\n" line ends, report lines that end in a line
// end of their own): on a terminal each line is printed once, without blank lines.
std::string forTerminal(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n' && (out.empty() || out.back() == '\n')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace

PromptAnswer HeadlessPrompter::messageBox(const std::string& message, const std::string& caption,
                                          MessageIcon, MessageButtons buttons) {
  const std::string text = forTerminal(message);
  if (out_) {
    if (caption.empty())
      std::fprintf(out_, "%s\n", text.c_str());
    else
      std::fprintf(out_, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(out_);
  }
  switch (buttons) {
    case MessageButtons::Ok: return PromptAnswer::Ok;
    case MessageButtons::OkCancel: return yes_ ? PromptAnswer::Ok : PromptAnswer::Cancel;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return yes_ ? PromptAnswer::Yes : PromptAnswer::No;
    case MessageButtons::RetryCancel: return PromptAnswer::Cancel;
  }
  return PromptAnswer::Cancel;
}

}  // namespace bravik
