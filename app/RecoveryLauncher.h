#pragma once
// Runs recovery jobs, one at a time, each on a thread that the launcher keeps until it has been
// joined, so no job outlives the launcher. Whoever waits for a job from the user-interface
// thread waits for idle() while handling the window's input (the job talks to the window until
// its end), then calls join(), which no longer blocks.
#include <atomic>
#include <memory>
#include <thread>

#include "recovery/RecoveryJob.h"

namespace bravik {

class RecoveryLauncher {
 public:
  RecoveryLauncher() = default;
  // Joins the last job's thread; the owner waits for idle() first.
  ~RecoveryLauncher();
  RecoveryLauncher(const RecoveryLauncher&) = delete;
  RecoveryLauncher& operator=(const RecoveryLauncher&) = delete;

  // Sets the job's running flag and starts a thread that runs the job and then deletes it. The
  // previous job must have cleared its running flag: what is left of it (no more than deleting
  // itself) is waited for first. False (and nothing runs) when no thread can be started.
  bool start(std::unique_ptr<RecoveryJob> job);
  // True when no job is running.
  bool idle() const { return jobEnded_.load(); }
  // Joins the thread of the last job; blocks until that job has ended.
  void join();

 private:
  std::thread thread_;
  std::atomic<bool> jobEnded_{true};
};

}  // namespace bravik
