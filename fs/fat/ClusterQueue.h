#pragma once
// Clusters remembered by the lost-folder scan because their first bytes looked like the start
// of a typed file, read back in order by the deep analysis. Appends beyond kMaxValues are
// ignored, so a volume of nothing but such clusters cannot exhaust memory.
#include <cstdint>
#include <vector>

namespace bravik {

class ClusterQueue {
 public:
  static constexpr std::size_t kMaxValues = 10485761;

  void append(std::uint32_t value) {
    if (values_.size() < kMaxValues) values_.push_back(value);
  }
  // The next value in order; false when all were read.
  bool next(std::uint32_t& value) {
    if (cursor_ >= values_.size()) return false;
    value = values_[cursor_++];
    return true;
  }
  std::size_t size() const { return values_.size(); }
  void clear() {
    values_.clear();
    values_.shrink_to_fit();
    cursor_ = 0;
  }

 private:
  std::vector<std::uint32_t> values_;
  std::size_t cursor_ = 0;
};

}  // namespace bravik
