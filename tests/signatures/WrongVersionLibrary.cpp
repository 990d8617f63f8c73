// A stand-in for libsigprobe.so that answers another interface version.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::uint32_t GetDllVersion(void) { return 0x301; }
