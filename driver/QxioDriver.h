#pragma once
// The QXIO driver's control procedure and its DeviceIoControl dispatcher: five control codes,
// each with the input and output sizes it accepts, over the kernel services it is given. The
// module is portable: on Windows 9x the control procedure is the VxD's, elsewhere the same code
// runs against a simulated kernel (driver/sim).
#include <cstdint>

#include "driver/DiskTable.h"
#include "driver/KernelServices.h"

namespace bravik::driver {

// System control messages the driver handles.
inline constexpr std::uint32_t kSysDynamicDeviceInit = 0x1B;
inline constexpr std::uint32_t kSysDynamicDeviceExit = 0x1C;
inline constexpr std::uint32_t kW32DeviceIoControl = 0x23;
// DeviceIoControl codes the system sends on open and close of a handle.
inline constexpr std::uint32_t kDiocOpen = 0;
inline constexpr std::uint32_t kDiocClose = 0xFFFFFFFF;

// The DeviceIoControl parameter block: the caller's buffers and their sizes.
struct DiocParameters {
  std::uint32_t code = 0;
  const std::uint8_t* input = nullptr;
  std::uint32_t inputSize = 0;
  std::uint8_t* output = nullptr;
  std::uint32_t outputSize = 0;
  bool overlapped = false;
};

class QxioDriver {
 public:
  explicit QxioDriver(KernelServices& kernel) : kernel_(kernel) {}
  QxioDriver(const QxioDriver&) = delete;
  QxioDriver& operator=(const QxioDriver&) = delete;

  // The control procedure for messages other than W32_DEVICEIOCONTROL: true means carry
  // clear (success). Dynamic initialisation registers with IOS and succeeds only when IOS
  // accepted; dynamic exit frees the read buffer.
  bool systemControl(std::uint32_t message);
  // W32_DEVICEIOCONTROL: the request's result (0 success, else a Windows error number or a
  // translated disk status).
  std::uint32_t deviceIoControl(const DiocParameters& request);
  // The asynchronous event routine IOS calls: 0 for events 2 and 3, 0xFFFF for the others.
  static std::uint16_t asyncEvent(std::uint32_t event);

 private:
  std::uint32_t diskCount(const DiocParameters& request);
  std::uint32_t diskRecord(const DiocParameters& request);
  std::uint32_t readSectors(const DiocParameters& request);
  std::uint32_t readSectorsLocked(const DiocParameters& request);

  KernelServices& kernel_;
  RegistrationPacket registration_;
  DiskTable disks_;
  LinearAddress readBuffer_ = 0;
  std::uint32_t mutex_ = 0;
};

}  // namespace bravik::driver
