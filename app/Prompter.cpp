/*
 * Keeps the installed prompter in an atomic pointer; prompter() answers with a function-static
 * HeadlessPrompter whenever none is installed.
 */
#include "app/Prompter.h"

#include <atomic>

#include "app/HeadlessPrompter.h"

namespace bravik {

namespace {
std::atomic<Prompter*> installed{nullptr};
}

Prompter& prompter() {
  static HeadlessPrompter fallback;
  Prompter* p = installed.load();
  return p ? *p : fallback;
}

void setPrompter(Prompter* p) { installed.store(p); }

}  // namespace bravik
