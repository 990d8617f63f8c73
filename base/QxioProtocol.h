#pragma once
// The DeviceIoControl protocol between the program and its Windows 9x disk driver QXIO: the
// control codes, the results, and the records that cross. Both sides (the driver in driver/ and
// the program's client in platform/) read it from here, so they cannot drift apart.
#include <cstdint>

namespace bravik::qxio {

// Control codes.
inline constexpr std::uint32_t kDiskCount = 0x210001;     // out: uint32 count
inline constexpr std::uint32_t kDiskRecord = 0x210002;    // in: uint32 index; out: the disk record
inline constexpr std::uint32_t kReadSectors = 0x210003;   // in: ReadRequest; out: the sectors
inline constexpr std::uint32_t kBiosGeometry = 0x210004;  // in: GeometryRequest; out: GeometryAnswer
inline constexpr std::uint32_t kBiosRead = 0x210005;      // in: BiosReadRequest; out: the sectors

// Results: Windows error numbers, and the disk statuses the driver passes on.
inline constexpr std::uint32_t kOk = 0;
inline constexpr std::uint32_t kNotEnoughMemory = 8;
inline constexpr std::uint32_t kInvalidDrive = 15;
inline constexpr std::uint32_t kGeneralFailure = 31;
inline constexpr std::uint32_t kNotSupported = 50;
inline constexpr std::uint32_t kInvalidParameter = 87;
inline constexpr std::uint32_t kInsufficientBuffer = 122;
inline constexpr std::uint32_t kInvalidUserBuffer = 1784;
inline constexpr std::uint32_t kDiskStatusBase = 0xD0000001;  // + the IOS or BIOS status
inline constexpr std::uint32_t diskStatus(std::uint32_t status) { return kDiskStatusBase + status; }
// Codes above this one are disk statuses the driver translated.
inline constexpr std::uint32_t kLastPlainError = 0xCFFFFFFF;

// Sizes.
inline constexpr std::uint32_t kRecordSize = 123;
inline constexpr std::uint32_t kMaxDisks = 100;
inline constexpr std::uint32_t kReadRequestSize = 16;
inline constexpr std::uint32_t kGeometryRequestSize = 8;
inline constexpr std::uint32_t kGeometryAnswerSize = 28;
inline constexpr std::uint32_t kBiosReadRequestSize = 36;
inline constexpr std::uint32_t kMaxTransfer = 65536;  // the driver's locked read buffer

// Fields of the disk record (packed, little-endian, unaligned).
namespace record {
inline constexpr std::uint32_t kValid = 0x00;
inline constexpr std::uint32_t kDcb = 0x04;
inline constexpr std::uint32_t kPhysicalDcb = 0x08;
inline constexpr std::uint32_t kBytesPerSector = 0x0C;
inline constexpr std::uint32_t kDeviceType = 0x19;  // 0 hard disk
inline constexpr std::uint32_t kUnit = 0x1A;        // the BIOS drive number
inline constexpr std::uint32_t kDeviceFlags = 0x1B;  // bit 0: ask the BIOS for the geometry
inline constexpr std::uint32_t kHeads = 0x27;
inline constexpr std::uint32_t kCylinders = 0x2B;
inline constexpr std::uint32_t kSectorsPerTrack = 0x2F;
inline constexpr std::uint32_t kTotalSectors = 0x33;
}  // namespace record

// Kinds of a geometry answer.
inline constexpr std::uint32_t kClassicGeometry = 0;
inline constexpr std::uint32_t kUnusableGeometry = 255;

}  // namespace bravik::qxio
