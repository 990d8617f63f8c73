#pragma once
// A simulated Windows 9x kernel for the QXIO driver: linear memory made of separate regions
// (every access outside one fails), an I/O supervisor whose device control blocks describe the
// simulated disks and which serves internal read requests from their bytes, page allocation,
// mutexes, and a BIOS answering INT 13h in V86 memory below 1 MiB. Each failure the driver must
// survive can be switched on.
#include <cstdint>
#include <map>
#include <vector>

#include "driver/KernelServices.h"

namespace bravik::driver::sim {

// What the simulated BIOS says about a disk.
enum class BiosAnswer {
  None,      // every INT 13h function fails
  Classic,   // function 08h only
  Extended,  // functions 08h and 48h (and the reads)
};

struct SimDisk {
  std::vector<std::uint8_t> bytes;   // the content; sectors beyond it read as zeros
  std::uint32_t bytesPerSector = 512;
  std::uint8_t deviceType = 0;       // 0 hard disk, 5 CD-ROM
  bool physical = true;              // a physical DCB (a logical one is passed over)
  std::uint8_t unit = 0x80;          // the BIOS drive number
  std::uint32_t deviceFlags = 1;     // bit 0: ask the BIOS for the geometry
  // The DCB's geometry; total 0 means bytes / bytesPerSector.
  std::uint32_t heads = 1, cylinders = 0, sectorsPerTrack = 1;
  std::uint64_t totalSectors = 0;
  // The BIOS's geometry and the size word of its extended answer (26, 30, 66, or larger).
  BiosAnswer bios = BiosAnswer::Extended;
  std::uint32_t biosHeads = 16, biosCylinders = 0, biosSectorsPerTrack = 63;
  std::uint64_t biosTotal = 0;
  std::uint16_t extendedSize = 30;
  // Sectors whose read fails, with the IOR status the failure gives.
  std::map<std::uint64_t, std::uint16_t> badSectors;
  // IOR status of a successful read: 0, or 1/2 (with retries, with correction).
  std::uint16_t successStatus = 0;
};

struct SimFaults {
  bool refuseRegistration = false;
  bool refusePages = false;
  bool refuseMutex = false;
  bool refusePacket = false;
  bool criteriaRefuses = false;
  // V86 buffers granted before every further allocation is refused (-1: no limit).
  int v86BuffersLeft = -1;
  // The IOR status an internal request answers regardless of the disk (-1: none).
  int forcedStatus = -1;
  // Dcb expansion length and scatter/gather levels of every DCB.
  std::uint32_t expansionLength = 0x30;
  std::uint8_t sgdLevels = 1;
};

// The IOR status for a read beyond a disk's end.
inline constexpr std::uint16_t kStatusInvalidSector = 0x10;

class SimKernel final : public KernelServices {
 public:
  // Each disk gets a DCB in list order (`disks` may hold CD-ROMs and logical DCBs too).
  explicit SimKernel(std::vector<SimDisk> disks, SimFaults faults = {});

  bool readMemory(LinearAddress address, void* to, std::uint32_t size) override;
  bool writeMemory(LinearAddress address, const void* from, std::uint32_t size) override;
  void iosRegister(RegistrationPacket& packet) override;
  void iosService(ServicePacket& packet) override;
  void iosInternalRequest(LinearAddress packet, LinearAddress dcb) override;
  std::uint32_t iosCriteria(LinearAddress packet) override;
  LinearAddress pageAllocate(std::uint32_t pages, std::uint32_t flags, std::uint32_t alignMask,
                             std::uint32_t minPhysical, std::uint32_t maxPhysical) override;
  void pageFree(LinearAddress address) override;
  std::uint32_t createMutex() override;
  void enterMutex(std::uint32_t mutex) override;
  void leaveMutex(std::uint32_t mutex) override;
  void beginCriticalSection() override { ++criticalDepth_; }
  void endCriticalSection() override { --criticalDepth_; }
  bool allocateV86Buffer(const void* from, std::uint32_t size, std::uint32_t& v86Address) override;
  void freeV86Buffer(std::uint32_t v86Address, void* to, std::uint32_t size) override;
  void nestedInt13(ClientRegisters& registers) override;

  SimFaults& faults() { return faults_; }
  std::vector<SimDisk>& disks() { return disks_; }
  LinearAddress dcbAddress(std::size_t disk) const { return dcbs_.at(disk); }
  // Bookkeeping the tests look at.
  int dcbWalkSteps() const { return walkSteps_; }
  int internalRequests() const { return internalRequests_; }
  int livePackets() const { return static_cast<int>(packetRequestOffsets_.size()); }
  int liveV86Buffers() const { return liveV86_; }
  int pagesAllocated() const { return pagesAllocated_; }
  bool registered() const { return registered_; }
  bool mutexHeld() const { return mutexDepth_ > 0; }
  // The last INT 13h registers as the driver set them.
  const ClientRegisters& lastInt13() const { return lastInt13_; }

 private:
  LinearAddress allocate(std::uint32_t size, bool lowMemory);
  void release(LinearAddress address);
  std::uint8_t* find(LinearAddress address, std::uint32_t size);
  SimDisk* diskOfDcb(LinearAddress dcb);
  SimDisk* diskOfBiosDrive(std::uint8_t drive);
  std::uint64_t totalSectors(const SimDisk& disk) const;
  // Copies `count` sectors from `start` of `disk` to linear `to`; the BIOS or IOR status.
  std::uint16_t copySectors(SimDisk& disk, std::uint64_t start, std::uint32_t count, LinearAddress to,
                            bool bios);
  std::uint8_t biosDriveCount() const;
  void biosGeometry(SimDisk& disk, ClientRegisters& r);
  void biosExtendedParameters(SimDisk& disk, ClientRegisters& r);
  void biosRead(SimDisk& disk, std::uint8_t function, ClientRegisters& r);

  std::vector<SimDisk> disks_;
  SimFaults faults_;
  std::vector<LinearAddress> dcbs_;
  std::map<LinearAddress, std::vector<std::uint8_t>> memory_;
  std::map<LinearAddress, std::uint16_t> packetRequestOffsets_;
  LinearAddress nextHigh_ = 0xC1000000;
  LinearAddress nextLow_ = 0x20000;
  bool registered_ = false;
  int walkSteps_ = 0;
  int internalRequests_ = 0;
  int liveV86_ = 0;
  int pagesAllocated_ = 0;
  int mutexDepth_ = 0;
  int criticalDepth_ = 0;
  std::uint32_t mutexes_ = 0;
  ClientRegisters lastInt13_;
};

}  // namespace bravik::driver::sim
