#pragma once
// A progress bar that asks for a stop in the middle of a copy: once the `copy`-th copy has set
// its range (copies count from 1) and reports a position past 0, that is, once its first piece
// is written, `stop` is set.
#include <atomic>
#include <cstdint>
#include <string>

#include "base/ProgressSink.h"

namespace bravik::test {

class StoppingProgress final : public ProgressSink {
 public:
  explicit StoppingProgress(std::atomic<bool>& stop, int copy = 1) : stop_(stop), copy_(copy) {}
  void setRange(std::uint32_t) override { ++ranges_; }
  void setPosition(std::uint32_t position) override {
    if (ranges_ >= copy_ && position > 0) stop_ = true;
  }
  void setStatusText(const std::string&) override {}

 private:
  std::atomic<bool>& stop_;
  const int copy_;
  int ranges_ = 0;
};

}  // namespace bravik::test
