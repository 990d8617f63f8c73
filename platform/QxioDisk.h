#pragma once
// A physical disk read through the QXIO driver on Windows 9x: the driver handle, the record
// index the disk was opened with, a copy of its record, the flag that allows the BIOS extended
// services, and the geometry taken from the record or from the BIOS.
#include <cstdint>

#include "base/ResultCode.h"
#include "platform/QxioClient.h"

namespace bravik::platform {

struct QxioGeometry {
  std::uint64_t cylinders = 0;
  std::uint32_t tracksPerCylinder = 0;
  std::uint32_t sectorsPerTrack = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint64_t totalSectors = 0;  // 0 when neither the record nor the BIOS told it
};

class QxioDisk {
 public:
  enum class Failure { None, DriverNotOpened, DriverRequest };

  QxioDisk() = default;
  QxioDisk(const QxioDisk&) = delete;
  QxioDisk& operator=(const QxioDisk&) = delete;
  ~QxioDisk() { close(); }

  // Opens record `index`. When the index is not below the driver's count the disk opens
  // without a record and has no sectors. On failure, `failure` says what to tell the user.
  bool open(std::uint32_t index, Failure& failure, ResultCode& error);
  void close();
  bool isOpen() const { return driver_ != 0; }
  bool hasRecord() const { return hasRecord_; }
  // Reads `count` sectors at `first` into `buffer`; the count, or 0 with `error`.
  std::uint32_t read(std::uint64_t first, std::uint32_t count, void* buffer, ResultCode& error);

  const QxioGeometry& geometry() const { return geometry_; }
  const QxioRecord& record() const { return record_; }
  // Kept across opens: once the BIOS answered with the classic geometry only, it is not asked
  // for the extended one again.
  std::uint32_t useExtended() const { return useExtended_; }

 private:
  Win9xHandle driver_ = 0;
  std::uint32_t index_ = 0;
  bool hasRecord_ = false;
  QxioRecord record_{};
  std::uint32_t useExtended_ = 1;
  QxioGeometry geometry_;
};

}  // namespace bravik::platform
