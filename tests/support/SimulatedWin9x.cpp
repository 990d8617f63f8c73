/*
 * Simulates the Windows 9x platform services for tests. install registers the object as the
 * process's services and sets the OS class. openDevice hands out handles for VWIN32 and for the
 * driver file. The first driver handle builds a SimKernel over the disks and loads QxioDriver on
 * it, and the last close unloads it and takes the disks and faults back for the next load.
 * deviceIoControl either emulates VWIN32 register calls that read SimVolumes by drive letter, or
 * forwards the request to the driver. Packet and buffer addresses are resolved through the
 * flat-address table. Every call is recorded for the tests to inspect.
 */
#include "tests/support/SimulatedWin9x.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Endian.h"

namespace bravik::test {

namespace {

constexpr char kLongFolder[] = "C:\\Program Files\\Bravik";
constexpr char kShortFolder[] = "C:\\PROGRA~1\\BRAVIK";
// Bit 0 of the FLAGS register. When it is set, the call failed.
constexpr std::uint32_t kCarry = 1;

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

SimulatedWin9x::SimulatedWin9x(std::vector<driver::sim::SimDisk> disks, std::map<char, SimVolume> volumes,
                               driver::sim::SimFaults faults)
    : disks_(std::move(disks)), volumes_(std::move(volumes)), faults_(faults) {}

SimulatedWin9x::~SimulatedWin9x() {
  // Uninstalls only if this object is still the one installed, so a newer instance is not cleared.
  if (platform::win9xServices() == this) uninstall();
}

void SimulatedWin9x::install(platform::PlatformKind kind) {
  platform::setWin9xServicesForTests(this);
  platform::setOsClassForTests(platform::OsClass{kind, kind == platform::PlatformKind::Win95Base ? 0u : 1u});
}

void SimulatedWin9x::uninstall() {
  platform::setWin9xServicesForTests(nullptr);
  platform::setOsClassForTests(std::nullopt);
}

platform::Win9xHandle SimulatedWin9x::openDevice(const std::string& path, ResultCode& error) {
  std::lock_guard hold(lock_);
  openedPaths.push_back(path);
  // Paths are compared without regard to case. Opening VWIN32 always succeeds and never loads the
  // driver.
  if (upper(path) == "\\\\.\\VWIN32") {
    vwin32Handles_.insert(nextHandle_);
    return nextHandle_++;
  }
  // The driver can be reached only by the short folder name, so callers must first translate the
  // path through shortPathName. Setting driverFilePresent to false makes the file missing.
  if (upper(path) != upper(std::string("\\\\.\\") + kShortFolder + "\\QXIO.VXD") || !driverFilePresent) {
    error = platform::kWinFileNotFound;
    return 0;
  }
  if (!driver_) {
    // The first handle loads the driver: dynamic initialisation, which registers with IOS.
    kernel_ = std::make_unique<driver::sim::SimKernel>(std::move(disks_), faults_);
    driver_ = std::make_unique<driver::QxioDriver>(*kernel_);
    ++driverLoads;
    if (!driver_->systemControl(driver::kSysDynamicDeviceInit)) {
      // The disks are moved back out of the kernel before it is destroyed, so a later open can
      // retry on the same disks.
      disks_ = std::move(kernel_->disks());
      driver_.reset();
      kernel_.reset();
      error = 31;  // the device could not be loaded
      return 0;
    }
  }
  driver::DiocParameters open;
  open.code = driver::kDiocOpen;
  driver_->deviceIoControl(open);
  driverHandles_.insert(nextHandle_);
  return nextHandle_++;
}

void SimulatedWin9x::closeHandle(platform::Win9xHandle handle) {
  std::lock_guard hold(lock_);
  vwin32Handles_.erase(handle);
  // VWIN32 handles and unknown handles stop here. Only a driver handle sends a close to the
  // driver.
  if (driverHandles_.erase(handle) == 0 || !driver_) return;
  driver::DiocParameters close;
  close.code = driver::kDiocClose;
  driver_->deviceIoControl(close);
  if (!driverHandles_.empty()) return;
  // The last handle unloads the driver (FILE_FLAG_DELETE_ON_CLOSE).
  driver_->systemControl(driver::kSysDynamicDeviceExit);
  // Faults and disks are taken back before the kernel goes, so their state carries over into the
  // next load.
  faults_ = kernel_->faults();
  disks_ = std::move(kernel_->disks());
  driver_.reset();
  kernel_.reset();
}

bool SimulatedWin9x::deviceIoControl(platform::Win9xHandle handle, std::uint32_t code, const void* input,
                                     std::uint32_t inputSize, void* output, std::uint32_t outputSize,
                                     ResultCode& error) {
  std::lock_guard hold(lock_);
  if (vwin32Handles_.count(handle)) {
    if (failVwin32CallWith != 0) {
      error = failVwin32CallWith;
      return false;
    }
    // A VWIN32 call takes exactly seven 32-bit registers (28 bytes) in and out. Any other size, or
    // a null pointer, gives error 87.
    if (inputSize != 28 || outputSize != 28 || !input || !output) {
      error = 87;
      return false;
    }
    return vwin32Call(code, static_cast<const std::uint8_t*>(input), static_cast<std::uint8_t*>(output));
  }
  if (!driverHandles_.count(handle) || !driver_) {
    error = 6;  // invalid handle
    return false;
  }
  driver::DiocParameters request;
  request.code = code;
  request.input = static_cast<const std::uint8_t*>(input);
  request.inputSize = inputSize;
  request.output = static_cast<std::uint8_t*>(output);
  request.outputSize = outputSize;
  const std::uint32_t result = driver_->deviceIoControl(request);
  // The driver returns 0 on success. Any other value is passed back as the error code.
  if (result == 0) return true;
  error = result;
  return false;
}

bool SimulatedWin9x::vwin32Call(std::uint32_t code, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t r[7];
  // The registers come in the order EBX, EDX, ECX, EAX, EDI, ESI, FLAGS, matching the enum below.
  for (int i = 0; i < 7; ++i) r[i] = le32(in + 4 * i);
  enum { EBX, EDX, ECX, EAX, EDI, ESI, FLAGS };
  vwin32Codes.push_back(code);
  vwin32Registers.push_back({r[0], r[1], r[2], r[3], r[4], r[5], r[6]});
  // The failure as function 7305h (extended error in AX) or INT 25h (critical error in AL)
  // reports it.
  const bool int25 = code == 2;
  auto fail = [&](std::uint32_t extendedError, std::uint32_t criticalError) {
    r[EAX] = int25 ? criticalError : extendedError;
    r[FLAGS] |= kCarry;
  };
  char letter = 0;
  // Function 7305h gives a 1-based drive in EDX (3 is C). The INT 25h form gives a 0-based drive
  // in EAX (2 is C). Any other register pattern leaves the letter at 0.
  if (code == 6 && r[EAX] == 0x7305 && r[ECX] == 0xFFFFFFFF && r[ESI] == 0 && r[EDX] >= 1 && r[EDX] <= 26)
    letter = static_cast<char>('A' + r[EDX] - 1);
  else if (int25 && r[ECX] == 0xFFFF && r[EDX] == 0 && r[EAX] < 26)
    letter = static_cast<char>('A' + r[EAX]);
  // Carry is cleared up front, so only a fail call leaves it set.
  r[FLAGS] &= ~kCarry;
  // EBX holds the flat address of a 12-byte packet: the start sector (32 bits) at 0, the sector
  // count (16 bits) at 4, and the buffer's flat address at 6.
  const std::uint8_t* packet = flatMemory(r[EBX], 12);
  const auto volume = volumes_.find(letter);
  if (letter == 0) {
    fail(1, 3);  // invalid function, unknown command
  } else if (volume == volumes_.end()) {
    fail(15, 1);  // invalid drive, unknown unit
  } else if (!packet) {
    fail(87, 12);
  } else {
    const std::uint64_t start = le32(packet);
    const std::uint32_t count = le16(packet + 4);
    vwin32StartSectors.push_back(static_cast<std::uint32_t>(start));
    const SimVolume& v = volume->second;
    const std::size_t bytes = std::size_t{count} * v.sectorSize;
    std::uint8_t* buffer = flatMemory(le32(packet + 6), bytes);
    const auto bad = v.badSectors.lower_bound(start);
    if (!buffer) {
      fail(87, 12);
    } else if ((start + count) * v.sectorSize > v.bytes.size()) {
      fail(27, 8);  // sector not found
    } else if (bad != v.badSectors.end() && *bad < start + count) {
      fail(23, 4);  // data error (CRC)
    } else if (bytes) {
      std::memcpy(buffer, v.bytes.data() + start * v.sectorSize, bytes);
    }
  }
  // The registers are written back in every case, and the call itself returns true. A failure
  // shows only as carry and the error code in EAX.
  for (int i = 0; i < 7; ++i) putLe32(out + 4 * i, r[i]);
  return true;
}

bool SimulatedWin9x::shortPathName(const std::string& path, std::string& shortPath, ResultCode& error) {
  if (shortPathFails) {
    error = 3;  // path not found
    return false;
  }
  // Only the install folder has a short form. Any other path comes back unchanged.
  shortPath = upper(path) == upper(kLongFolder) ? kShortFolder : path;
  return true;
}

std::uint32_t SimulatedWin9x::flatAddress(void* memory, std::size_t size) {
  std::lock_guard hold(lock_);
  // Numbering restarts at 0x00400000 whenever no mapping is live.
  if (flat_.empty()) nextFlat_ = 0x00400000;
  // The size is rounded up to 4 KiB pages, plus one spare page, so regions never touch: 12 bytes
  // take 8 KiB, and 4096 bytes take 12 KiB.
  const std::uint64_t span = (std::uint64_t{size} + 0x1FFF) / 0x1000 * 0x1000;
  if (nextFlat_ + span > 0xFFFF0000u) return 0;
  const std::uint32_t address = nextFlat_;
  flat_[address] = {static_cast<std::uint8_t*>(memory), size};
  nextFlat_ += static_cast<std::uint32_t>(span);
  return address;
}

void SimulatedWin9x::releaseFlatAddress(std::uint32_t address) {
  std::lock_guard hold(lock_);
  flat_.erase(address);
}

std::uint8_t* SimulatedWin9x::flatMemory(std::uint32_t address, std::size_t size) {
  // Finds the mapping with the highest base at or below the address. The result is null when the
  // address lies before every mapping or the span runs past that mapping's end. The shown callers
  // hold lock_ when they call it.
  auto it = flat_.upper_bound(address);
  if (it == flat_.begin()) return nullptr;
  --it;
  const std::uint64_t offset = address - it->first;
  if (offset + size > it->second.second) return nullptr;
  return it->second.first + offset;
}

}  // namespace bravik::test
