#pragma once
// Prompter without a window: writes each message to a stream (standard error by default) and
// answers with the policy's choice, never waiting for input.
#include <cstdio>

#include "base/Prompter.h"

namespace bravik {

class HeadlessPrompter : public Prompter {
 public:
  // `yesToQuestions`: the answer to questions (Yes/Ok when true, No/Cancel otherwise).
  explicit HeadlessPrompter(std::FILE* out = stderr, bool yesToQuestions = false)
      : out_(out), yes_(yesToQuestions) {}

  PromptAnswer messageBox(const std::string& text, const std::string& caption, MessageIcon icon,
                          MessageButtons buttons) override;

 private:
  std::FILE* out_;
  bool yes_;
};

}  // namespace bravik
