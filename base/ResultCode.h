#pragma once
// Result of most operations of the system: a 32-bit value. 0 and 0x05670000 mean success; the
// program's own failures are 0x8567GGNN grouped by GG; any other value is an operating-system
// error number in the Windows numbering (see platform/ErrorMapping.h), passed through unchanged.
#include <cstdint>

namespace bravik {

using ResultCode = std::uint32_t;

namespace rc {
inline constexpr ResultCode Ok = 0;
inline constexpr ResultCode OkAlt = 0x05670000;

// General (group 0x00).
inline constexpr ResultCode KeyNotOpen = 0x85670001;      // registry key not open, or argument missing
inline constexpr ResultCode InvalidHandle = 0x85670004;   // invalid handle or unsupported platform

// Device, image and analysis input/output (group 0x0A).
inline constexpr ResultCode NotOpen = 0x85670A02;
inline constexpr ResultCode PositionNotReached = 0x85670A04;
inline constexpr ResultCode NoVolumeAccess = 0x85670A05;
inline constexpr ResultCode BufferTooSmall = 0x85670A06;

// Partitions (group 0x0C).
inline constexpr ResultCode SectorSizeTooSmall = 0x85670C02;

// Stored records and sessions (group 0x0D).
inline constexpr ResultCode NoDescriptorTarget = 0x85670D00;
inline constexpr ResultCode NoDescriptor = 0x85670D02;
inline constexpr ResultCode ArchiveFormat = 0x85670D03;
inline constexpr ResultCode UnsupportedVersion = 0x85670D04;
inline constexpr ResultCode UnknownDescriptorKind = 0x85670D05;

// Windows error numbers the design tests for by value.
inline constexpr ResultCode WinAccessDenied = 5;
inline constexpr ResultCode WinNotEnoughMemory = 8;
inline constexpr ResultCode WinOutOfMemory = 14;
inline constexpr ResultCode WinDataError = 23;       // CRC error: an unreadable sector
inline constexpr ResultCode WinHandleDiskFull = 39;
inline constexpr ResultCode WinDiskFull = 112;
inline constexpr ResultCode WinInvalidDataType = 1804;
}  // namespace rc

inline constexpr bool succeeded(ResultCode code) { return code == rc::Ok || code == rc::OkAlt; }
inline constexpr bool failed(ResultCode code) { return !succeeded(code); }

// True for the program's own codes (0x8567xxxx and above), which are shown as a number rather
// than as a system message.
inline constexpr bool isOwnCode(ResultCode code) { return code > 0x8566FFFFu; }

}  // namespace bravik
