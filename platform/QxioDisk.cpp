/*
 * Opens one driver record as a disk. It takes a driver handle, checks the index against the
 * driver's count, copies the record and reads its geometry, and may then replace that geometry
 * with the BIOS answer. read forwards to qxioRead with the stored index and sector size, so it
 * relies on open having set both.
 */
#include "platform/QxioDisk.h"

#include "base/Endian.h"

namespace bravik::platform {

bool QxioDisk::open(std::uint32_t index, Failure& failure, ResultCode& error) {
  // Closing first lets an object be opened again without keeping the earlier handle, and resets
  // hasRecord_.
  close();
  failure = Failure::None;
  index_ = index;
  geometry_ = {};
  driver_ = qxioOpenDriver(error);
  if (driver_ == 0) {
    failure = Failure::DriverNotOpened;
    return false;
  }
  const std::uint32_t count = qxioDiskCount(driver_, error);
  // A count of 0 with no error is not a failure: it falls through to the index check and opens
  // without a record.
  if (count == 0 && error != 0) {
    failure = Failure::DriverRequest;
    close();
    return false;
  }
  error = 0;
  // Without a record the geometry stays all zero. A bytesPerSector of 0 makes qxioRead refuse
  // every read with the invalid-parameter code.
  if (index >= count) return true;  // no record: every read is out of range
  if (!qxioDiskRecord(driver_, index, record_, error)) {
    failure = Failure::DriverRequest;
    close();
    return false;
  }
  hasRecord_ = true;
  const std::uint8_t* r = record_.data();
  geometry_.totalSectors = le64(r + qxio::record::kTotalSectors);
  geometry_.bytesPerSector = le32(r + qxio::record::kBytesPerSector);
  geometry_.cylinders = le32(r + qxio::record::kCylinders);
  geometry_.tracksPerCylinder = le32(r + qxio::record::kHeads);
  geometry_.sectorsPerTrack = le32(r + qxio::record::kSectorsPerTrack);
  // The BIOS is asked only for device type 0 with bit 0 of the device flags set. A failed BIOS
  // request keeps the record's geometry, and open still succeeds because its code goes to a
  // discarded variable.
  if (r[qxio::record::kDeviceType] == 0 && (le32(r + qxio::record::kDeviceFlags) & 1) != 0) {
    BiosGeometry answer;
    ResultCode ignored = 0;
    if (qxioBiosGeometry(driver_, r[qxio::record::kUnit], useExtended_, answer, ignored)) {
      // A sector size of 0 would leave the device without sectors to divide by: the record's
      // (always 512..2048) stays then.
      if (answer.bytesPerSector != 0) geometry_.bytesPerSector = answer.bytesPerSector;
      // The BIOS values replace the record's together, so the geometry never mixes the two sources
      // except for a zero sector size.
      geometry_.cylinders = answer.cylinders;
      geometry_.tracksPerCylinder = answer.heads;
      geometry_.sectorsPerTrack = answer.sectorsPerTrack;
      geometry_.totalSectors = answer.totalSectors;
    }
  }
  return true;
}

void QxioDisk::close() {
  if (driver_ != 0) qxioCloseDriver(driver_);
  driver_ = 0;
  hasRecord_ = false;
}

std::uint32_t QxioDisk::read(std::uint64_t first, std::uint32_t count, void* buffer, ResultCode& error) {
  return qxioRead(driver_, index_, first, count, geometry_.bytesPerSector, buffer, error);
}

}  // namespace bravik::platform
