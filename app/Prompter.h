#pragma once
// Message boxes and small modal prompts. The core asks through this seam; the windowed program
// shows real dialogs, the command-line front end answers from its options (HeadlessPrompter).
#include <string>

namespace bravik {

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows `text` with `caption`; returns the button the user chose.
  virtual PromptAnswer messageBox(const std::string& text, const std::string& caption,
                                  MessageIcon icon, MessageButtons buttons) = 0;
};

// The process-wide prompter. Never null: until one is installed, a HeadlessPrompter writing to
// standard error answers.
Prompter& prompter();
// Installs `p` (not owned; must outlive its use) or, with nullptr, restores the default.
void setPrompter(Prompter* p);

}  // namespace bravik
