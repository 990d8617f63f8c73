#pragma once
// The prompts of a recovery on the command line. With --on-conflict ask, the file-exists and
// name-repair prompts read their answers from standard input (end of input skips the file);
// otherwise the options answer before any prompt is needed: the clash policy is set from the
// start and names are repaired with the replacement character. Message boxes are printed as the
// headless prompter prints them, questions answered Yes.
#include <cstdio>
#include <string>

#include "base/HeadlessPrompter.h"

namespace bravik::cli {

class RecoverPrompter : public HeadlessPrompter {
 public:
  RecoverPrompter() : HeadlessPrompter(stderr, true) {}
  FileExistsAnswer fileExists(const std::string& text) override;
  NameRepairAnswer repairName(const std::string& foundName, NameRepair& result) override;
};

}  // namespace bravik::cli
