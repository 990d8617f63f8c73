/*
 * Draws a one-line progress display on standard error, switched on once at construction when
 * standard error is a terminal. setRange restarts the clock, setPosition redraws only when the
 * whole percentage changes, and the destructor clears the line.
 */
#include "cli/TerminalProgress.h"

#include <cstdio>

#include "base/ProgressTimes.h"
#include "platform/Terminal.h"

namespace bravik::cli {

TerminalProgress::TerminalProgress() : enabled_(platform::standardErrorIsTerminal()) {}

TerminalProgress::~TerminalProgress() {
  if (enabled_ && lastPercent_ >= 0) std::fputs("\r\033[K", stderr);
}

void TerminalProgress::setRange(std::uint32_t maximum) {
  maximum_ = maximum;
  position_ = 0;
  lastPercent_ = -1;
  started_ = std::chrono::steady_clock::now();
}

void TerminalProgress::setPosition(std::uint32_t position) {
  position_ = position;
  // Example: with range 1000, positions 0 to 9 all give 0 %, so only the first of them redraws.
  const int percent = maximum_ ? static_cast<int>(100.0 * position_ / maximum_) : 0;
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  draw();
}

void TerminalProgress::setStatusText(const std::string& text) {
  status_ = text;
  draw();
}

void TerminalProgress::draw() {
  if (!enabled_) return;
  const auto elapsed = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_).count());
  // The carriage return and erase-line sequence rewrite the line in place, and the status is cut
  // to 60 characters.
  std::fprintf(stderr, "\r\033[K%3d%% %s / %s left  %.60s", lastPercent_ < 0 ? 0 : lastPercent_,
               elapsedText(elapsed).c_str(), remainingText(elapsed, position_, maximum_).c_str(),
               status_.c_str());
  std::fflush(stderr);
}

}  // namespace bravik::cli
