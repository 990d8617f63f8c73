/*
 * Runs one job per thread. start() first joins the previous thread, sets the job's running flag
 * and moves the job into the new thread, which runs it, deletes it and only then sets jobEnded_.
 * If the thread cannot start, the running flag is cleared again.
 */
#include "app/RecoveryLauncher.h"

#include <system_error>

#include "platform/CrashSignals.h"

namespace bravik {

RecoveryLauncher::~RecoveryLauncher() { join(); }

bool RecoveryLauncher::start(std::unique_ptr<RecoveryJob> job) {
  join();
  std::atomic<bool>* running = job->shared().running;
  if (running) running->store(true);
  jobEnded_ = false;
  try {
    thread_ = std::thread([this, owned = std::move(job)]() mutable {
      platform::prepareThreadForCrashes();  // its own stack for the crash report
      owned->run();
      owned.reset();
      jobEnded_ = true;
    });
  } catch (const std::system_error&) {
    jobEnded_ = true;
    if (running) running->store(false);
    return false;
  }
  return true;
}

void RecoveryLauncher::join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace bravik
