#pragma once
// Which loaded file (program or shared library) holds a code address, and the address relative
// to where that file was loaded, so that a developer can map it to a function and line with
// `addr2line -e FILE OFFSET`. Read from /proc/self/maps with plain system calls into fixed
// buffers: async-signal-safe (the C library's dladdr takes the loader's lock, which a crashed
// thread may hold).
#include <cstddef>
#include <cstdint>

namespace bravik::platform {

struct ModuleOffset {
  bool found = false;
  char path[256] = {};          // the file's path as the kernel lists it (cut to fit)
  std::uint64_t offset = 0;     // the address minus the file's load address
};

// Fills `out[i]` for `addresses[i]`, i < count. `maps` is the mapping list to read.
void findModuleOffsets(const std::uint64_t* addresses, std::size_t count, ModuleOffset* out,
                       const char* maps = "/proc/self/maps");

}  // namespace bravik::platform
