#pragma once
// Progress and status of long work on standard error, drawn only when it is a terminal (one
// line, rewritten in place).
#include <chrono>
#include <cstdint>
#include <string>

#include "base/ProgressSink.h"

namespace bravik::cli {

class TerminalProgress : public ProgressSink {
 public:
  TerminalProgress();
  ~TerminalProgress() override;
  void setRange(std::uint32_t maximum) override;
  void setPosition(std::uint32_t position) override;
  void setStatusText(const std::string& text) override;

 private:
  void draw();

  bool enabled_;
  std::uint32_t maximum_ = 0;
  std::uint32_t position_ = 0;
  int lastPercent_ = -1;
  std::string status_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace bravik::cli
