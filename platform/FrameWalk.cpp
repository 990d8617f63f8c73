#include "platform/FrameWalk.h"

#include "platform/SafeMemory.h"

namespace bravik::platform {

std::uint32_t walkFrames(std::uint64_t codeAddress, std::uint64_t framePointer, CrashFrame* frames,
                         std::uint32_t capacity) {
  std::uint32_t count = 0;
  while (count < capacity) {
    frames[count] = CrashFrame{codeAddress, framePointer};
    std::uint64_t record[2];
    if (!readMemorySafely(framePointer, record, sizeof record)) break;
    ++count;
    // A caller's frame lies above its callee's on the stack: anything else is not a frame.
    if (record[0] % 8 != 0 || record[0] <= framePointer) break;
    framePointer = record[0];
    codeAddress = record[1];
  }
  return count;
}

}  // namespace bravik::platform
