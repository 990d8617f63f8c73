/*
 * Keeps the installed prompter in an atomic pointer, answers with a function-local
 * HeadlessPrompter while none is installed, and gives the default answers of the optional prompts.
 */
#include "base/Prompter.h"

#include <atomic>

#include "base/HeadlessPrompter.h"

namespace bravik {

namespace {
std::atomic<Prompter*> installed{nullptr};
}

Prompter& prompter() {
  // Built on the first call and kept for the life of the process.
  static HeadlessPrompter fallback;
  Prompter* p = installed.load();
  return p ? *p : fallback;
}

void setPrompter(Prompter* p) { installed.store(p); }

void Prompter::showReport(const std::string& text, const std::string& caption) {
  messageBox(text, caption, MessageIcon::Warning, MessageButtons::Ok);
}

FileExistsAnswer Prompter::fileExists(const std::string&) { return FileExistsAnswer::Skip; }

NameRepairAnswer Prompter::repairName(const std::string&, NameRepair& result) {
  // Only replaceAll is cleared, so the job keeps asking; replacement is left as the caller set it.
  result.replaceAll = false;
  return NameRepairAnswer::Skip;
}

}  // namespace bravik
