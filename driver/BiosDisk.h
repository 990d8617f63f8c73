#pragma once
// The driver's BIOS requests: a disk's geometry (INT 13h functions 48h and 08h) and sector reads
// (42h and 02h), run in nested V86 execution on buffers of the V86 memory manager.
#include <cstdint>

#include "driver/KernelServices.h"

namespace bravik::driver {

// 0x210004: `input` holds the 8-byte request, `output` receives the 28-byte answer.
std::uint32_t biosGeometry(KernelServices& kernel, const std::uint8_t* input, std::uint8_t* output);
// 0x210005: `input` holds the 36-byte request; the sectors go to `output`.
std::uint32_t biosRead(KernelServices& kernel, const std::uint8_t* input, std::uint8_t* output,
                       std::uint32_t outputSize);

// A BIOS error code as a result: 0 success, beyond 204 a general failure, else passed on.
std::uint32_t biosErrorResult(std::uint32_t error);

}  // namespace bravik::driver
