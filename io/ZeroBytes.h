#pragma once
// The test for blocks of zeros, which the image writers store as holes or pack once.
#include <cstddef>
#include <cstdint>

namespace bravik {

// True when the `size` bytes at `data` are all zero.
bool allZeroBytes(const std::uint8_t* data, std::size_t size);

}  // namespace bravik
