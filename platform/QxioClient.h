#pragma once
// The program's side of the QXIO driver protocol: opening the driver from the program's own
// folder, and its four requests (disk count, disk record, sector read, BIOS geometry). Every
// operation holds one process-wide lock for its whole duration, so calls into the driver from the
// analysis worker, the image writer and the user interface never overlap.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/QxioProtocol.h"
#include "base/ResultCode.h"
#include "platform/Win9xServices.h"

namespace bravik::platform {

using QxioRecord = std::array<std::uint8_t, qxio::kRecordSize>;

struct BiosGeometry {
  std::uint32_t bytesPerSector = 0;
  std::uint32_t heads = 0;
  std::uint32_t cylinders = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint64_t totalSectors = 0;
  std::uint32_t kind = 0;
};

// The driver's path: "\\.\", the short form of the program's folder, "\QXIO.VXD".
std::string qxioDriverPath(const std::string& shortFolder);

// Opens (and so loads) the driver; 0 with `error` when it cannot.
Win9xHandle qxioOpenDriver(ResultCode& error);
void qxioCloseDriver(Win9xHandle driver);
// The number of disk records; 0 with `error` on failure.
std::uint32_t qxioDiskCount(Win9xHandle driver, ResultCode& error);
bool qxioDiskRecord(Win9xHandle driver, std::uint32_t index, QxioRecord& record, ResultCode& error);
// Reads `count` sectors of `bytesPerSector` bytes at `start` of record `index` into `buffer`:
// the count, or 0 with `error`. A run larger than the driver's 64 KiB transfer is read in pieces.
std::uint32_t qxioRead(Win9xHandle driver, std::uint32_t index, std::uint64_t start, std::uint32_t count,
                       std::uint32_t bytesPerSector, void* buffer, ResultCode& error);
// Asks the BIOS geometry of `drive` with the use-extended flag, which comes back cleared when
// the request fails, when the answer is unusable (kind 255) or when only the classic geometry
// came back. True with `geometry` when the answer replaces the record's geometry.
bool qxioBiosGeometry(Win9xHandle driver, std::uint32_t drive, std::uint32_t& useExtended, BiosGeometry& geometry,
                      ResultCode& error);

// True for a disk status the driver translated (shown with its own text, not as a system error).
inline constexpr bool isDriverDiskStatus(ResultCode code) { return code > qxio::kLastPlainError; }

// The disk records of the hard disks (device type 0) the driver lists, with their record
// indices. `driverOpenFailed` tells an open failure from a failed request.
struct QxioDiskEntry {
  std::uint32_t index = 0;
  QxioRecord record{};
};
bool qxioListDisks(std::vector<QxioDiskEntry>& disks, bool& driverOpenFailed, ResultCode& error);

}  // namespace bravik::platform
