#pragma once
// The driver's table of physical disks: up to 100 records of 123 bytes, built once per load by
// walking the I/O supervisor's device control blocks (DCBs).
#include <array>
#include <cstdint>

#include "base/QxioProtocol.h"
#include "driver/KernelServices.h"

namespace bravik::driver {

using DiskRecord = std::array<std::uint8_t, qxio::kRecordSize>;

// The part of a DCB the driver reads (every field it uses lies below this).
inline constexpr std::uint32_t kDcbSpan = 0xEC;
// Offsets into a DCB.
inline constexpr std::uint32_t kDcbExpansionLength = 0x04;
inline constexpr std::uint32_t kDcbUnit = 0x15;
inline constexpr std::uint32_t kDcbRequestHandle = 0x18;
inline constexpr std::uint32_t kDcbDeviceFlags = 0x20;
inline constexpr std::uint32_t kDcbDeviceFlags2 = 0x24;
inline constexpr std::uint32_t kDcbDeviceType = 0x40;
inline constexpr std::uint32_t kDcbBusType = 0x74;
inline constexpr std::uint32_t kDcbSgdLevels = 0x77;
inline constexpr std::uint32_t kDcbTotalSectors = 0xD3;
inline constexpr std::uint32_t kDcbBlockSize = 0xDB;
inline constexpr std::uint32_t kDcbHeads = 0xDF;
inline constexpr std::uint32_t kDcbCylinders = 0xE3;
inline constexpr std::uint32_t kDcbSectorsPerTrack = 0xE7;
inline constexpr std::uint32_t kDcbPhysicalFlag = 0x8000;  // in the device flags

using DcbBytes = std::array<std::uint8_t, kDcbSpan>;

// The record of DCB `d` (at address `dAddress`) whose physical DCB `p` is at `pAddress`; `p`
// is ignored when `pAddress` is 0.
DiskRecord makeDiskRecord(LinearAddress dAddress, const DcbBytes& d, LinearAddress pAddress, const DcbBytes& p);

class DiskTable {
 public:
  // The disk count: the first call walks the DCBs, later ones answer the stored count.
  std::uint32_t count(KernelServices& kernel);
  std::uint32_t size() const { return count_; }
  const DiskRecord& record(std::uint32_t index) const { return records_[index]; }

 private:
  void walk(KernelServices& kernel);

  bool firstEnumeration_ = true;
  std::uint32_t count_ = 0;
  std::array<DiskRecord, qxio::kMaxDisks> records_{};
};

// Reads the DCB at `address`; false when its memory cannot be read.
bool readDcb(KernelServices& kernel, LinearAddress address, DcbBytes& dcb);

}  // namespace bravik::driver
