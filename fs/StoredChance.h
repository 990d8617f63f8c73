#pragma once
// A file's recovery chance as it is kept in the tree. The file list computes chances lazily and
// stores them while other threads read the tree under the shared TreeLock, so the value is
// atomic: storing it needs only the shared lock, and the thread that computes a chance never
// waits for the exclusive one. Relaxed order is enough, as the value stands alone and guards
// nothing else. One byte, as files are many.
#include <atomic>
#include <cstdint>

#include "fs/RecoveryChance.h"

namespace bravik {

class StoredChance {
 public:
  StoredChance(std::int8_t value = ChanceUnknown) : value_(value) {}
  StoredChance(const StoredChance& other) : value_(other) {}
  StoredChance& operator=(const StoredChance& other) { return *this = std::int8_t(other); }
  StoredChance& operator=(std::int8_t value) {
    value_.store(value, std::memory_order_relaxed);
    return *this;
  }
  operator std::int8_t() const { return value_.load(std::memory_order_relaxed); }

 private:
  std::atomic<std::int8_t> value_;
};

static_assert(sizeof(StoredChance) == 1);

}  // namespace bravik
