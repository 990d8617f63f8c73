#pragma once
// Lettered volumes on Windows 9x, read through the system's VWIN32 device with the MS-DOS
// absolute-disk services: INT 21h function 7305h on the later 9x versions, INT 25h on the first
// Windows 95.
#include <array>
#include <cstdint>

#include "base/ResultCode.h"
#include "platform/OsVersion.h"
#include "platform/Win9xServices.h"

namespace bravik::platform {

inline constexpr std::uint32_t kVwin32DosDriveInfo = 6;  // VWIN32_DIOC_DOS_DRIVEINFO (INT 21h 7305h)
inline constexpr std::uint32_t kVwin32DosInt25 = 2;      // VWIN32_DIOC_DOS_INT25 (absolute disk read)
inline constexpr std::uint32_t kCarryFlag = 1;

// DIOC_REGISTERS: seven 32-bit words, passed as input and output.
struct DiocRegisters {
  std::uint32_t ebx = 0, edx = 0, ecx = 0, eax = 0, edi = 0, esi = 0, flags = 0;

  std::array<std::uint8_t, 28> bytes() const;
  static DiocRegisters from(const std::uint8_t* bytes);
};

// The absolute-disk packet: start sector (low 32 bits), count, buffer address.
std::array<std::uint8_t, 12> absoluteDiskPacket(std::uint64_t sector, std::uint16_t count, std::uint32_t buffer);

// The request for `kind` to read through the packet at `packetAddress` from drive `letter`,
// with its DeviceIoControl code in `code`; false on a platform without this path.
bool vwin32ReadRegisters(PlatformKind kind, char letter, std::uint32_t packetAddress, DiocRegisters& registers,
                         std::uint32_t& code);

// The error of an absolute-disk call that came back with the carry set: the extended error in AX
// for function 7305h; for INT 25h the critical-error code in AL as the Windows error 19 + code.
ResultCode vwin32CarryError(PlatformKind kind, const DiocRegisters& registers);

// Opens "\\.\vwin32"; 0 with `error`.
Win9xHandle openVwin32(ResultCode& error);

// Reads `count` sectors of `sectorSize` bytes at `sector` of drive `letter` into `buffer`. True
// on success; false with `error` (0x85670A05 when `kind` has no such path).
bool vwin32ReadSectors(Win9xHandle vwin32, PlatformKind kind, char letter, std::uint64_t sector, std::uint32_t count,
                       std::uint32_t sectorSize, void* buffer, ResultCode& error);

}  // namespace bravik::platform
