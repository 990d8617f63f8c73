#pragma once
// What an analyser writing a recovered file sees of the recovery job: the stop request, the
// progress bar, and whether a failed named stream was already reported once.
#include <atomic>

#include "base/ProgressSink.h"

namespace bravik {

struct RecoveryControl {
  const std::atomic<bool>* cancel = nullptr;
  ProgressSink* progress = nullptr;
  bool streamFailureReported = false;

  bool cancelled() const { return cancel && cancel->load(); }
};

}  // namespace bravik
