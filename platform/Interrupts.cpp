/*
 * A counter shared by the handler and the poller records SIGINT and SIGTERM alike.
 */
#include "platform/Interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace bravik::platform {

namespace {

std::atomic<int> interrupts{0};

void onInterrupt(int) {
  // fetch_add returns the count before this signal: 0 on the first, so only the second exits.
  if (interrupts.fetch_add(1) >= 1) _exit(130);
}

}  // namespace

void installInterruptHandler() {
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool interruptRequested() { return interrupts.load() > 0; }

}  // namespace bravik::platform
