#pragma once
// The chain of stack frames from a crashed thread's registers, by its frame pointers: each frame
// record holds the caller's frame pointer and then the return address (x86-64 and AArch64 alike,
// when the code keeps frame pointers). Async-signal-safe.
#include <cstdint>

namespace bravik::platform {

struct CrashFrame {
  std::uint64_t codeAddress = 0;
  std::uint64_t framePointer = 0;
};

inline constexpr std::uint32_t kMaxCrashFrames = 200;

// Walks from (`codeAddress`, `framePointer`): every pair is stored in turn and counted when its
// frame record is readable; the walk stops at the first pair that is not counted, after a pair
// whose record names a caller's frame pointer that is not aligned to 8 bytes or not above the
// pair's own (code built without frame pointers, such as the C library, leaves anything there),
// or after `capacity` entries. Returns the count.
std::uint32_t walkFrames(std::uint64_t codeAddress, std::uint64_t framePointer, CrashFrame* frames,
                         std::uint32_t capacity);

}  // namespace bravik::platform
