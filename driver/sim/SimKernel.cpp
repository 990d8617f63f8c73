/*
 * Simulates the kernel for the driver. Memory is a map of regions keyed by start address, with
 * bump allocators for high memory and for V86 low memory. The constructor builds one DCB per
 * simulated disk, and the IOS services walk those DCBs, create and release packets, and carry out
 * internal read requests by copying from each disk's byte image. INT 13h functions 02h, 08h, 42h
 * and 48h are answered from each disk's BIOS geometry. The fault settings refuse resources or
 * force statuses, and counters record walk steps, requests, pages, V86 buffers and mutex depth.
 */
#include "driver/sim/SimKernel.h"

#include <algorithm>
#include <cstring>

#include "base/Endian.h"
#include "driver/DiskTable.h"

namespace bravik::driver::sim {

namespace {

// Each simulated DCB is larger than the span the driver reads, so every read of that span stays
// inside one region.
constexpr std::uint32_t kDcbBytes = 0x100;
constexpr LinearAddress kLowMemoryEnd = 0xA0000;
constexpr std::uint8_t kBiosBadCommand = 0x01;
constexpr std::uint8_t kBiosSectorNotFound = 0x04;

// Example: linear 0x20013 becomes segment 0x2001, offset 3, which packs to 0x20010003.
std::uint32_t v86AddressOf(LinearAddress linear) { return ((linear >> 4) << 16) | (linear & 0xF); }
LinearAddress linearOf(std::uint16_t segment, std::uint32_t offset) {
  return (static_cast<LinearAddress>(segment) << 4) + (offset & 0xFFFF);
}

// A BIOS failure: carry set, the error in AH.
void fail(ClientRegisters& r, std::uint8_t error) {
  r.carry = true;
  // Only AH changes, so AL and the high word keep their values.
  r.eax = (r.eax & 0xFFFF00FF) | (std::uint32_t{error} << 8);
}

}  // namespace

SimKernel::SimKernel(std::vector<SimDisk> disks, SimFaults faults)
    : disks_(std::move(disks)), faults_(faults) {
  // Each DCB gets a distinct request handle, counting up from 0x1000 in disk order.
  std::uint32_t handle = 0x1000;
  for (const SimDisk& disk : disks_) {
    const LinearAddress at = allocate(kDcbBytes, false);
    std::vector<std::uint8_t>& d = memory_[at];
    putLe32(d.data(), at);  // a physical DCB names itself
    putLe32(d.data() + kDcbExpansionLength, faults_.expansionLength);
    d[kDcbUnit] = disk.unit;
    putLe32(d.data() + kDcbRequestHandle, handle++);
    putLe32(d.data() + kDcbDeviceFlags, disk.deviceFlags | (disk.physical ? kDcbPhysicalFlag : 0));
    d[kDcbDeviceType] = disk.deviceType;
    d[kDcbBusType] = 1;
    d[kDcbSgdLevels] = faults_.sgdLevels;
    std::memcpy(d.data() + 0x8A, "SIMULATE", 8);
    std::memcpy(d.data() + 0x92, "D DISK          ", 16);
    putLe64(d.data() + kDcbTotalSectors, totalSectors(disk));
    putLe32(d.data() + kDcbBlockSize, disk.bytesPerSector);
    putLe32(d.data() + kDcbHeads, disk.heads);
    // Clamped to 1 so a disk with zero heads or sectors cannot divide by zero. Example: 1,000,000
    // sectors with 16 heads and 63 sectors per track give 1008 per cylinder, which is 992
    // cylinders.
    const std::uint64_t perCylinder = std::max<std::uint64_t>(1, std::uint64_t{disk.heads} * disk.sectorsPerTrack);
    putLe32(d.data() + kDcbCylinders,
            disk.cylinders ? disk.cylinders : static_cast<std::uint32_t>(totalSectors(disk) / perCylinder));
    putLe32(d.data() + kDcbSectorsPerTrack, disk.sectorsPerTrack);
    // The DCB addresses line up with the disks by index, which diskOfDcb relies on.
    dcbs_.push_back(at);
  }
}

std::uint64_t SimKernel::totalSectors(const SimDisk& disk) const {
  if (disk.totalSectors) return disk.totalSectors;
  // Without an explicit total, the count is the whole sectors in the image; a zero sector size
  // gives 0.
  return disk.bytesPerSector ? disk.bytes.size() / disk.bytesPerSector : 0;
}

LinearAddress SimKernel::allocate(std::uint32_t size, bool lowMemory) {
  LinearAddress& next = lowMemory ? nextLow_ : nextHigh_;
  // When no region lies below the end of low memory, the low allocator starts again at 0x20000.
  if (lowMemory && memory_.lower_bound(0) == memory_.lower_bound(kLowMemoryEnd)) nextLow_ = 0x20000;
  if (lowMemory && next + size > kLowMemoryEnd) return 0;
  const LinearAddress at = next;
  // A gap after each region, so a run past its end reaches no other region.
  next += (size + 2 * kPageSize - 1) / kPageSize * kPageSize;
  memory_[at].assign(size, 0);
  return at;
}

void SimKernel::release(LinearAddress address) { memory_.erase(address); }

std::uint8_t* SimKernel::find(LinearAddress address, std::uint32_t size) {
  // Finds the last region starting at or before the address; the whole range must then fit inside
  // it.
  auto it = memory_.upper_bound(address);
  if (it == memory_.begin()) return nullptr;
  --it;
  // The offset is computed in 64 bits so adding the size cannot wrap.
  const std::uint64_t offset = address - it->first;
  if (offset + size > it->second.size()) return nullptr;
  return it->second.data() + offset;
}

bool SimKernel::readMemory(LinearAddress address, void* to, std::uint32_t size) {
  const std::uint8_t* at = find(address, size);
  if (!at) return false;
  if (size) std::memcpy(to, at, size);
  return true;
}

bool SimKernel::writeMemory(LinearAddress address, const void* from, std::uint32_t size) {
  std::uint8_t* at = find(address, size);
  if (!at) return false;
  if (size) std::memcpy(at, from, size);
  return true;
}

void SimKernel::iosRegister(RegistrationPacket& packet) {
  const bool valid = std::memcmp(packet.eyecatcher, "XXXXXXXX", 8) == 0 && packet.loadGroupMask == 0x100;
  // Registration needs the expected eyecatcher and load-group mask and must not be refused by a
  // fault setting; IOS then answers 1, otherwise 3.
  registered_ = valid && !faults_.refuseRegistration;
  packet.result = registered_ ? 1 : 3;
}

void SimKernel::iosService(ServicePacket& packet) {
  packet.result = 0;
  switch (packet.function) {
    case kServiceNextDcb: {
      ++walkSteps_;
      packet.foundDcb = 0;
      if (!registered_) {
        packet.result = 1;
        return;
      }
      // A previous DCB of 0 starts the walk. An unknown previous DCB leaves the iterator at the
      // end, so the answer is 0, as it is after the last DCB.
      auto it = packet.previousDcb == 0 ? dcbs_.begin() : std::find(dcbs_.begin(), dcbs_.end(), packet.previousDcb);
      if (packet.previousDcb != 0 && it != dcbs_.end()) ++it;
      if (it != dcbs_.end()) packet.foundDcb = *it;
      return;
    }
    case kServiceCreatePacket:
      packet.packet = 0;
      // A request offset at or past the packet's end is refused with no packet.
      if (faults_.refusePacket || packet.requestOffset >= packet.packetSize) return;
      packet.packet = allocate(packet.packetSize, false);
      // The request offset is remembered per packet, because internal requests find the request
      // block through it.
      packetRequestOffsets_[packet.packet] = packet.requestOffset;
      return;
    case kServiceReleasePacket:
      // Only packets this kernel created are freed.
      if (packetRequestOffsets_.erase(packet.packet)) release(packet.packet);
      return;
    default:
      packet.result = 1;
  }
}

std::uint32_t SimKernel::iosCriteria(LinearAddress) { return faults_.criteriaRefuses ? 1 : 0; }

SimDisk* SimKernel::diskOfDcb(LinearAddress dcb) {
  const auto it = std::find(dcbs_.begin(), dcbs_.end(), dcb);
  return it == dcbs_.end() ? nullptr : &disks_[static_cast<std::size_t>(it - dcbs_.begin())];
}

std::uint16_t SimKernel::copySectors(SimDisk& disk, std::uint64_t start, std::uint32_t count, LinearAddress to,
                                     bool bios) {
  // Written as a subtraction so start + count cannot overflow. Example: 100 sectors, start 98,
  // count 3 fails because 3 > 2.
  if (start > totalSectors(disk) || count > totalSectors(disk) - start)
    return bios ? kBiosSectorNotFound : kStatusInvalidSector;
  const auto bad = disk.badSectors.lower_bound(start);
  // The first bad sector at or after the start fails the read if it falls inside the range: BIOS
  // gets 0x10, IOS gets that sector's stored status.
  if (bad != disk.badSectors.end() && bad->first < start + count) return bios ? 0x10 : bad->second;
  const std::uint64_t bytes = std::uint64_t{count} * disk.bytesPerSector;
  std::uint8_t* target = find(to, static_cast<std::uint32_t>(bytes));
  if (bytes > 0xFFFFFFFFu || !target) return bios ? kBiosBadCommand : kStatusInvalidSector;
  const std::uint64_t from = start * disk.bytesPerSector;
  // An image shorter than the declared total is read as zeros past its end.
  const std::uint64_t present = from < disk.bytes.size() ? std::min<std::uint64_t>(bytes, disk.bytes.size() - from) : 0;
  if (present) std::memcpy(target, disk.bytes.data() + from, present);
  std::memset(target + present, 0, bytes - present);
  return bios ? 0 : disk.successStatus;
}

// A packet this kernel did not create is left untouched, with no status written.
void SimKernel::iosInternalRequest(LinearAddress packet, LinearAddress dcb) {
  ++internalRequests_;
  const auto offset = packetRequestOffsets_.find(packet);
  SimDisk* disk = diskOfDcb(dcb);
  if (offset == packetRequestOffsets_.end()) return;
  const LinearAddress ior = packet + offset->second;
  std::uint8_t request[0x58];
  if (!readMemory(ior, request, sizeof request)) return;
  // A request outside the critical section, for another DCB, or not a plain read of one
  // scatter/gather element fails.
  std::uint16_t status = kStatusInvalidSector;
  std::uint8_t element[8];
  const std::uint32_t count = le32(request + 0x18);
  // The read succeeds only if the disk is known, the call is inside a critical section, the
  // function word is 0 (read), there is exactly one element, and that element is readable with its
  // count equal to the request's count.
  if (disk && criticalDepth_ > 0 && le16(request + 4) == 0 && request[0x4C] == 1 &&
      readMemory(le32(request + 0x48), element, 8) && le32(element + 4) == count)
    status = copySectors(*disk, le64(request + 0x10), count, le32(element), false);
  // A non-negative forced status replaces the outcome, whatever it was.
  if (faults_.forcedStatus >= 0) status = static_cast<std::uint16_t>(faults_.forcedStatus);
  std::uint8_t word[2];
  putLe16(word, status);
  writeMemory(ior + 6, word, 2);
}

LinearAddress SimKernel::pageAllocate(std::uint32_t pages, std::uint32_t flags, std::uint32_t, std::uint32_t,
                                      std::uint32_t) {
  // All three locked-buffer flag bits must be present.
  if (faults_.refusePages || pages == 0 || (flags & kPageFlagsLockedBuffer) != kPageFlagsLockedBuffer) return 0;
  pagesAllocated_ += static_cast<int>(pages);
  return allocate(pages * kPageSize, false);
}

void SimKernel::pageFree(LinearAddress address) {
  const auto it = memory_.find(address);
  if (it == memory_.end()) return;
  pagesAllocated_ -= static_cast<int>(it->second.size() / kPageSize);
  memory_.erase(it);
}

// Mutex handles start at 1, so 0 means refused.
std::uint32_t SimKernel::createMutex() { return faults_.refuseMutex ? 0 : ++mutexes_; }
void SimKernel::enterMutex(std::uint32_t) { ++mutexDepth_; }
void SimKernel::leaveMutex(std::uint32_t) { --mutexDepth_; }

bool SimKernel::allocateV86Buffer(const void* from, std::uint32_t size, std::uint32_t& v86Address) {
  // A setting of 0 refuses the buffer. A negative setting is never decremented, so it allows any
  // number of buffers.
  if (faults_.v86BuffersLeft == 0) return false;
  const LinearAddress at = allocate(size, true);
  if (at == 0) return false;
  if (faults_.v86BuffersLeft > 0) --faults_.v86BuffersLeft;
  if (size) std::memcpy(memory_[at].data(), from, size);
  ++liveV86_;
  v86Address = v86AddressOf(at);
  return true;
}

void SimKernel::freeV86Buffer(std::uint32_t v86Address, void* to, std::uint32_t size) {
  const LinearAddress at = linearOf(static_cast<std::uint16_t>(v86Address >> 16), v86Address);
  if (to) readMemory(at, to, size);
  if (memory_.erase(at)) --liveV86_;
}

SimDisk* SimKernel::diskOfBiosDrive(std::uint8_t drive) {
  for (SimDisk& disk : disks_)
    if (disk.deviceType == 0 && disk.physical && disk.unit == drive && disk.bios != BiosAnswer::None) return &disk;
  return nullptr;
}

std::uint8_t SimKernel::biosDriveCount() const {
  std::uint8_t count = 0;
  for (const SimDisk& disk : disks_)
    if (disk.deviceType == 0 && disk.physical && (disk.unit & 0x80) && disk.bios != BiosAnswer::None) ++count;
  return count;
}

void SimKernel::nestedInt13(ClientRegisters& r) {
  lastInt13_ = r;
  SimDisk* disk = diskOfBiosDrive(r.dl());
  const std::uint8_t function = r.ah();
  // Functions 48h and 42h exist only on disks that answer as Extended.
  const bool extendedOnly = function == 0x48 || function == 0x42;
  r.carry = false;
  // Clears carry and AH first, so success returns AH 0.
  r.eax &= 0xFFFF00FF;
  if (!disk || (extendedOnly && disk->bios != BiosAnswer::Extended)) {
    fail(r, kBiosBadCommand);
    return;
  }
  if (function == 0x08) biosGeometry(*disk, r);
  else if (function == 0x48) biosExtendedParameters(*disk, r);
  else if (function == 0x42 || function == 0x02) biosRead(*disk, function, r);
  else fail(r, kBiosBadCommand);
}

void SimKernel::biosGeometry(SimDisk& disk, ClientRegisters& r) {
  const std::uint32_t cylinders = std::min<std::uint32_t>(disk.biosCylinders, 1024);
  const std::uint32_t last = cylinders ? cylinders - 1 : 0;
  // CH takes the low 8 bits of the last cylinder, and CL bits 6–7 take its top 2 bits. Example:
  // 1024 cylinders give last 1023, so CH is 0xFF and, with 63 sectors, CL is 0xFF.
  r.ecx = ((last & 0xFF) << 8) | (((last >> 8) & 0x3) << 6) | (disk.biosSectorsPerTrack & 0x3F);
  // DH is the last head index; DL is the number of BIOS hard disks.
  r.edx = (((disk.biosHeads - 1) & 0xFF) << 8) | biosDriveCount();
}

void SimKernel::biosExtendedParameters(SimDisk& disk, ClientRegisters& r) {
  const LinearAddress at = linearOf(r.ds, r.esi);
  std::uint8_t head[2];
  if (!readMemory(at, head, 2)) {
    fail(r, kBiosBadCommand);
    return;
  }
  std::uint8_t answer[30] = {};
  putLe16(answer, disk.extendedSize);
  putLe32(answer + 4, disk.biosCylinders);
  putLe32(answer + 8, disk.biosHeads);
  putLe32(answer + 12, disk.biosSectorsPerTrack);
  putLe64(answer + 16, disk.biosTotal ? disk.biosTotal : totalSectors(disk));
  putLe16(answer + 24, static_cast<std::uint16_t>(disk.bytesPerSector));
  // The caller's size word bounds what the BIOS writes.
  writeMemory(at, answer, std::min<std::uint32_t>(sizeof answer, le16(head)));
}

void SimKernel::biosRead(SimDisk& disk, std::uint8_t function, ClientRegisters& r) {
  std::uint64_t start = 0;
  std::uint32_t count = 0;
  LinearAddress to = 0;
  if (function == 0x42) {
    std::uint8_t packet[16];
    if (!readMemory(linearOf(r.ds, r.esi), packet, 16)) {
      fail(r, kBiosBadCommand);
      return;
    }
    // The address packet holds the count at +2, the buffer offset and segment at +4 and +6, and
    // the start sector at +8.
    count = le16(packet + 2);
    to = linearOf(le16(packet + 6), le16(packet + 4));
    start = le64(packet + 8);
  } else {
    const std::uint32_t cylinder = r.ch() | ((r.cl() & 0xC0u) << 2);
    const std::uint32_t sector = r.cl() & 0x3Fu;
    count = r.al();
    to = linearOf(r.es, r.ebx);
    if (sector == 0) {
      fail(r, kBiosSectorNotFound);
      return;
    }
    // Example: cylinder 0, head 1, sector 1 with 16 heads and 63 sectors per track gives sector
    // 63.
    start = (std::uint64_t{cylinder} * disk.biosHeads + r.dh()) * disk.biosSectorsPerTrack + sector - 1;
  }
  const std::uint16_t error = copySectors(disk, start, count, to, true);
  if (error) fail(r, static_cast<std::uint8_t>(error));
}

}  // namespace bravik::driver::sim
