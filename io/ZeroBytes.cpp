#include "io/ZeroBytes.h"

#include <algorithm>
#include <cstring>

namespace bravik {

bool allZeroBytes(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kZeros[4096] = {};
  for (std::size_t at = 0; at < size; at += sizeof kZeros) {
    const std::size_t n = std::min(sizeof kZeros, size - at);
    if (std::memcmp(data + at, kZeros, n) != 0) return false;
  }
  return true;
}

}  // namespace bravik
