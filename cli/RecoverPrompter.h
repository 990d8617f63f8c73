#pragma once
// The prompts of a recovery on the command line. With --on-conflict ask, the file-exists and
// name-repair prompts read their answers from standard input (end of input skips the file);
// otherwise the options answer before any prompt is needed: the clash policy is set from the
// start and names are repaired with the replacement character. Message boxes and reports are
// printed as CliPrompter prints them, questions answered Yes.
#include <cstdio>
#include <string>

#include "cli/CliPrompter.h"

namespace bravik::cli {

class RecoverPrompter : public CliPrompter {
 public:
  FileExistsAnswer fileExists(const std::string& text) override;
  NameRepairAnswer repairName(const std::string& foundName, NameRepair& result) override;
};

}  // namespace bravik::cli
