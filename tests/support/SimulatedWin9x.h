#pragma once
// A simulated Windows 9x system for the program's 9x access paths: the "\\.\" device namespace
// with the VWIN32 device (absolute-disk reads of lettered volumes held as bytes) and the QXIO
// driver file in the program's folder, which loads the real driver module on a simulated kernel
// at the first open and unloads it when the last handle closes. Installed as the platform's
// Windows 9x services together with the platform kind it stands for.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "driver/QxioDriver.h"
#include "driver/sim/SimKernel.h"
#include "platform/OsVersion.h"
#include "platform/Win9xServices.h"

namespace bravik::test {

struct SimVolume {
  std::vector<std::uint8_t> bytes;
  std::uint32_t sectorSize = 512;
  std::set<std::uint64_t> badSectors;  // reads touching them fail with a data error
};

class SimulatedWin9x final : public platform::Win9xServices {
 public:
  SimulatedWin9x(std::vector<driver::sim::SimDisk> disks, std::map<char, SimVolume> volumes,
                 driver::sim::SimFaults faults = {});
  ~SimulatedWin9x() override;

  // Makes this the system the program runs on, as `kind`; uninstall restores Linux.
  void install(platform::PlatformKind kind);
  static void uninstall();

  platform::Win9xHandle openDevice(const std::string& path, ResultCode& error) override;
  void closeHandle(platform::Win9xHandle handle) override;
  bool deviceIoControl(platform::Win9xHandle handle, std::uint32_t code, const void* input, std::uint32_t inputSize,
                       void* output, std::uint32_t outputSize, ResultCode& error) override;
  bool shortPathName(const std::string& path, std::string& shortPath, ResultCode& error) override;
  std::string programPath() override { return "C:\\Program Files\\Bravik\\Bravik.exe"; }
  std::uint32_t flatAddress(void* memory, std::size_t size) override;
  void releaseFlatAddress(std::uint32_t address) override;

  // What the tests switch and look at.
  bool driverFilePresent = true;
  bool shortPathFails = false;
  ResultCode failVwin32CallWith = 0;  // DeviceIoControl on VWIN32 itself fails with this error
  std::vector<std::string> openedPaths;
  std::vector<std::uint32_t> vwin32Codes;
  std::vector<std::array<std::uint32_t, 7>> vwin32Registers;  // EBX, EDX, ECX, EAX, EDI, ESI, Flags
  std::vector<std::uint32_t> vwin32StartSectors;
  int driverLoads = 0;
  driver::sim::SimKernel* kernel() { return kernel_.get(); }
  // The disks, inside the kernel while the driver is loaded.
  std::vector<driver::sim::SimDisk>& disks() { return kernel_ ? kernel_->disks() : disks_; }
  std::map<char, SimVolume>& volumes() { return volumes_; }

 private:
  bool vwin32Call(std::uint32_t code, const std::uint8_t* in, std::uint8_t* out);
  std::uint8_t* flatMemory(std::uint32_t address, std::size_t size);

  std::mutex lock_;
  std::vector<driver::sim::SimDisk> disks_;
  std::map<char, SimVolume> volumes_;
  driver::sim::SimFaults faults_;
  std::unique_ptr<driver::sim::SimKernel> kernel_;
  std::unique_ptr<driver::QxioDriver> driver_;
  std::set<platform::Win9xHandle> driverHandles_, vwin32Handles_;
  platform::Win9xHandle nextHandle_ = 0x100;
  std::map<std::uint32_t, std::pair<std::uint8_t*, std::size_t>> flat_;
  std::uint32_t nextFlat_ = 0x00400000;
};

}  // namespace bravik::test
