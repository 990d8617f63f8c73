#pragma once
// The main window without a window: keeps every message in arrival order (sent and posted
// alike) for whoever drives the core from a command line or a test; thread-safe.
#include <mutex>
#include <vector>

#include "base/MainWindowSink.h"

namespace bravik {

struct WindowMessage {
  MainWindowMessage message;
  bool posted = false;
  bool operator==(const WindowMessage&) const = default;
};

class HeadlessMainWindowSink : public MainWindowSink {
 public:
  void send(const MainWindowMessage& message) override {
    std::lock_guard<std::mutex> hold(lock_);
    messages_.push_back({message, false});
  }
  void post(const MainWindowMessage& message) override {
    std::lock_guard<std::mutex> hold(lock_);
    messages_.push_back({message, true});
  }
  std::vector<WindowMessage> messages() const {
    std::lock_guard<std::mutex> hold(lock_);
    return messages_;
  }
  void clear() {
    std::lock_guard<std::mutex> hold(lock_);
    messages_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<WindowMessage> messages_;
};

}  // namespace bravik
