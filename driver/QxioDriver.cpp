/*
 * Dispatches the driver's control-procedure messages and its DeviceIoControl codes. Every code is
 * first checked against its input and output size limits; disk-count and disk-record answer from
 * the disk table, and BIOS requests go to the BIOS helpers. Sector reads lazily create the locked
 * read buffer and a mutex, then run serialised under that mutex. The read buffer lives until
 * dynamic exit.
 */
#include "driver/QxioDriver.h"

#include <array>
#include <cstring>

#include "base/Endian.h"
#include "driver/BiosDisk.h"

namespace bravik::driver {

namespace {

// Bounds on the buffer sizes for one control code, with both limits inclusive.
struct CodeLimits {
  std::uint32_t code;
  std::uint32_t inputMin, inputMax, outputMin, outputMax;
};

// Checked in this order.
constexpr std::array<CodeLimits, 5> kCodes{{
    {qxio::kDiskCount, 0, 0, 4, 256},
    {qxio::kDiskRecord, 4, 256, qxio::kRecordSize, 256},
    {qxio::kReadSectors, qxio::kReadRequestSize, 256, 512, qxio::kMaxTransfer},
    {qxio::kBiosGeometry, qxio::kGeometryRequestSize, 256, qxio::kGeometryAnswerSize, 256},
    {qxio::kBiosRead, qxio::kBiosReadRequestSize, 256, 512, qxio::kMaxTransfer},
}};

// Checks run in this order: too small, too large, then a null pointer. A null pointer passes only
// with size 0, which requires a minimum of 0.
std::uint32_t checkBuffer(std::uint32_t size, const void* pointer, std::uint32_t min, std::uint32_t max) {
  if (size < min) return qxio::kInsufficientBuffer;
  if (size > max) return qxio::kInvalidUserBuffer;
  if (size != 0 && pointer == nullptr) return qxio::kInvalidParameter;
  return qxio::kOk;
}

}  // namespace

bool QxioDriver::systemControl(std::uint32_t message) {
  switch (message) {
    case kSysDynamicDeviceInit:
      registration_ = RegistrationPacket{};
      kernel_.iosRegister(registration_);
      // Dynamic initialisation fails unless IOS wrote result 1 into the fresh packet.
      return registration_.result == 1;
    case kSysDynamicDeviceExit:
      if (readBuffer_ != 0) kernel_.pageFree(readBuffer_);
      readBuffer_ = 0;
      return true;
    default:
      return true;
  }
}

std::uint16_t QxioDriver::asyncEvent(std::uint32_t event) { return event == 2 || event == 3 ? 0 : 0xFFFF; }

std::uint32_t QxioDriver::deviceIoControl(const DiocParameters& request) {
  if (request.code == kDiocOpen) return 0;
  if (request.code == kDiocClose) return 1;
  // Every code other than open and close is refused when overlapped.
  if (request.overlapped) return qxio::kNotSupported;
  const CodeLimits* limits = nullptr;
  // Codes are distinct, so at most one entry matches.
  for (const CodeLimits& entry : kCodes)
    if (entry.code == request.code) limits = &entry;
  if (!limits) return qxio::kNotSupported;
  if (const std::uint32_t bad = checkBuffer(request.inputSize, request.input, limits->inputMin, limits->inputMax))
    return bad;
  if (const std::uint32_t bad = checkBuffer(request.outputSize, request.output, limits->outputMin, limits->outputMax))
    return bad;
  switch (request.code) {
    case qxio::kDiskCount: return diskCount(request);
    case qxio::kDiskRecord: return diskRecord(request);
    case qxio::kReadSectors: return readSectors(request);
    case qxio::kBiosGeometry: return biosGeometry(kernel_, request.input, request.output);
    // Only the BIOS read code reaches this branch, because codes missing from the table already
    // returned.
    default: return biosRead(kernel_, request.input, request.output, request.outputSize);
  }
}

std::uint32_t QxioDriver::diskCount(const DiocParameters& request) {
  // The first call walks the DCBs, and every later call repeats the stored count.
  putLe32(request.output, disks_.count(kernel_));
  return qxio::kOk;
}

std::uint32_t QxioDriver::diskRecord(const DiocParameters& request) {
  const std::uint32_t index = le32(request.input);
  if (index >= disks_.size()) return qxio::kInvalidDrive;
  std::memcpy(request.output, disks_.record(index).data(), qxio::kRecordSize);
  return qxio::kOk;
}

std::uint32_t QxioDriver::readSectors(const DiocParameters& request) {
  if (readBuffer_ == 0) {
    // Asks for the whole transfer maximum as fixed, contiguous pages anywhere in physical memory.
    // The buffer is kept across reads until dynamic exit.
    readBuffer_ = kernel_.pageAllocate(qxio::kMaxTransfer / kPageSize, kPageFlagsLockedBuffer, 0, 0, 0xFFFFFFFF);
    if (readBuffer_ == 0) return qxio::kNotEnoughMemory;
  }
  if (mutex_ == 0) {
    mutex_ = kernel_.createMutex();
    if (mutex_ == 0) return qxio::kNotEnoughMemory;
  }
  // The mutex serialises use of the single shared read buffer and the IOS packet sequence.
  kernel_.enterMutex(mutex_);
  const std::uint32_t result = readSectorsLocked(request);
  kernel_.leaveMutex(mutex_);
  return result;
}

}  // namespace bravik::driver
