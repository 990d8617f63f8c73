#pragma once
// The wait of the user-interface thread for a worker: it goes on handling the window's events
// (and the worker's messages to the window) for at most the given time, so the window never
// freezes and a worker waiting for the window is never blocked by it.
#include "app/ScanController.h"

namespace bravik::ui {

class EventLoopWaiter : public UiWaiter {
 public:
  void waitForInput(std::chrono::milliseconds limit) override;
};

}  // namespace bravik::ui
