/*
 * Answers message boxes without a window. It prints the text, prefixed by the caption when there
 * is one, and picks the answer from yes_.
 */
#include "app/HeadlessPrompter.h"

namespace bravik {

PromptAnswer HeadlessPrompter::messageBox(const std::string& text, const std::string& caption,
                                          MessageIcon, MessageButtons buttons) {
  if (out_) {
    if (caption.empty())
      std::fprintf(out_, "%s\n", text.c_str());
    else
      std::fprintf(out_, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(out_);
  }
  // Ok boxes always get Ok; two-way and three-way questions follow yes_, and Cancel is never
  // chosen for YesNoCancel.
  switch (buttons) {
    case MessageButtons::Ok: return PromptAnswer::Ok;
    case MessageButtons::OkCancel: return yes_ ? PromptAnswer::Ok : PromptAnswer::Cancel;
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel: return yes_ ? PromptAnswer::Yes : PromptAnswer::No;
    // Retry is never chosen, so a retry prompt always ends as Cancel, whatever yes_ says.
    case MessageButtons::RetryCancel: return PromptAnswer::Cancel;
  }
  return PromptAnswer::Cancel;
}

}  // namespace bravik
