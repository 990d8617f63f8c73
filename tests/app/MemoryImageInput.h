#pragma once
// An image input over sectors in memory: chosen sectors fail with a data error (a run that holds
// one fails as a whole, as a disk read does), one may fail with another error, and the medium may
// end before the total the input claims.
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "io/ImageInput.h"

namespace bravik::test {

class MemoryImageInput final : public ImageInput {
 public:
  MemoryImageInput(std::vector<std::uint8_t> bytes, std::uint32_t bytesPerSector = 512)
      : bytes_(std::move(bytes)), bytesPerSector_(bytesPerSector), total_(bytes_.size() / bytesPerSector) {}

  std::set<std::uint64_t> badSectors;  // fail with a data error
  std::uint64_t failingSector = UINT64_MAX;  // fails with `failure`
  ResultCode failure = 31;
  void claimTotal(std::uint64_t total) { total_ = total; }

  std::uint64_t totalSectors() const override { return total_; }
  std::uint32_t bytesPerSector() const override { return bytesPerSector_; }
  std::uint32_t read(std::uint64_t first, std::uint32_t count, std::uint8_t* buffer, ResultCode& error) override {
    error = 0;
    for (std::uint64_t s = first; s < first + count; ++s) {
      if (badSectors.count(s) || s == failingSector) {
        error = s == failingSector ? failure : rc::WinDataError;
        return 0;
      }
    }
    const std::uint64_t held = bytes_.size() / bytesPerSector_;
    const auto got = static_cast<std::uint32_t>(first >= held ? 0 : std::min<std::uint64_t>(count, held - first));
    std::memcpy(buffer, bytes_.data() + first * bytesPerSector_, static_cast<std::size_t>(got) * bytesPerSector_);
    return got;
  }
  void fillUnreadable(std::uint64_t, std::uint8_t* buffer) override { std::memset(buffer, 0, bytesPerSector_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint32_t bytesPerSector_;
  std::uint64_t total_;
};

}  // namespace bravik::test
