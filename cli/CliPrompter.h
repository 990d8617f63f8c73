#pragma once
// The prompter of bravik-cli: message boxes are printed on standard error and questions answered
// Yes, as the headless prompter does. The reports of the operations of one run (an analysis, the
// deep analysis that follows it, a recovery) are printed line by line, each line once: a line
// that an earlier report of the run already printed ("Analysis finished.", the missing signature
// library) is left out, whichever CliPrompter printed it.
#include <string>

#include "base/HeadlessPrompter.h"

namespace bravik::cli {

class CliPrompter : public HeadlessPrompter {
 public:
  CliPrompter() : HeadlessPrompter(stderr, true) {}
  void showReport(const std::string& text, const std::string& caption) override;
};

}  // namespace bravik::cli
