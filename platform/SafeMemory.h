#pragma once
// Reads of this process's own memory at addresses that may not be mapped, without a fault: the
// kernel copies the bytes (process_vm_readv on the own process, or a write into a pipe when that
// call is refused), and an unmapped or unreadable address is an error it reports. Async-signal-
// safe; `prepareSafeMemoryReads` must have run once before (it opens the pipe).
#include <cstddef>
#include <cstdint>

namespace bravik::platform {

void prepareSafeMemoryReads();

// Copies `length` bytes (at most 4096) from `address` to `out`; false when any of them is not
// readable.
bool readMemorySafely(std::uint64_t address, void* out, std::size_t length);

}  // namespace bravik::platform
