#pragma once
// A progress bar and a status text as long work reports them: the bar's range (0..maximum) and
// position, and the status-bar text. The windowed program shows them; the command line may print
// them or not.
#include <cstdint>
#include <string>

namespace bravik {

class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual void setRange(std::uint32_t maximum) = 0;
  virtual void setPosition(std::uint32_t position) = 0;
  virtual void setStatusText(const std::string& text) = 0;
};

}  // namespace bravik
