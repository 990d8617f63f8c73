/*
 * Builds the driver's table of physical disks. DiskTable walks IOS's DCB chain, copies each DCB's
 * bytes from kernel memory and keeps those flagged as physical. makeDiskRecord turns each kept DCB
 * into a fixed-layout DiskRecord, using the linked DCB named by its first word for the block size
 * and bus. count runs the walk only on its first call and afterwards returns the stored count.
 */
#include "driver/DiskTable.h"

#include <algorithm>
#include <cstring>

#include "base/Endian.h"

namespace bravik::driver {

namespace {

void copyWord(DiskRecord& r, std::uint32_t to, const DcbBytes& dcb, std::uint32_t from) {
  std::memcpy(r.data() + to, dcb.data() + from, 4);
}

}  // namespace

bool readDcb(KernelServices& kernel, LinearAddress address, DcbBytes& dcb) {
  // An address of 0 means no DCB and is never read.
  return address != 0 && kernel.readMemory(address, dcb.data(), kDcbSpan);
}

DiskRecord makeDiskRecord(LinearAddress dAddress, const DcbBytes& d, LinearAddress pAddress, const DcbBytes& p) {
  DiskRecord r{};
  putLe32(r.data() + 0x00, 1);
  putLe32(r.data() + 0x04, dAddress);
  putLe32(r.data() + 0x08, pAddress);
  if (pAddress != 0) {
    // The linked DCB's block size is clamped to 512..2048, so 4096 is recorded as 2048.
    putLe32(r.data() + 0x0C, std::clamp<std::uint32_t>(le32(p.data() + kDcbBlockSize), 512, 2048));
    copyWord(r, 0x10, d, 0x70);
    copyWord(r, 0x14, d, 0x04);
    std::uint8_t bus = p[kDcbBusType];
    // Bus types above 4 become 0xFF; bit 1 of the linked DCB's second flags word sets bit 0x80.
    if (bus > 4) bus = 0xFF;
    if (le32(p.data() + kDcbDeviceFlags2) & 0x2) bus |= 0x80;
    r[0x18] = bus;
  } else {
    // Without a readable linked DCB, the record gets a 512-byte block size and bus 0xFF.
    putLe32(r.data() + 0x0C, 512);
    r[0x18] = 0xFF;
  }
  r[0x19] = d[kDcbDeviceType];
  r[0x1A] = d[kDcbUnit];
  // Record fields sit at unaligned offsets, so every copy is a byte memcpy.
  copyWord(r, 0x1B, d, kDcbDeviceFlags);
  copyWord(r, 0x1F, d, 0x50);
  copyWord(r, 0x23, d, kDcbBlockSize);
  copyWord(r, 0x27, d, kDcbHeads);
  copyWord(r, 0x2B, d, kDcbCylinders);
  copyWord(r, 0x2F, d, kDcbSectorsPerTrack);
  std::memcpy(r.data() + 0x33, d.data() + kDcbTotalSectors, 8);
  copyWord(r, 0x3B, d, 0x5C);
  copyWord(r, 0x3F, d, 0x60);
  copyWord(r, 0x43, d, 0x64);
  copyWord(r, 0x47, d, 0x68);
  copyWord(r, 0x4B, d, 0x54);
  copyWord(r, 0x4F, d, 0x58);
  r[0x53] = d[0x7E];
  r[0x54] = d[0x7C];
  r[0x55] = d[0x7D];
  r[0x56] = d[0x7F];
  std::memcpy(r.data() + 0x57, d.data() + 0x8A, 8);   // vendor identification
  std::memcpy(r.data() + 0x5F, d.data() + 0x92, 16);  // product identification
  std::memcpy(r.data() + 0x6F, d.data() + 0xA2, 4);   // revision
  std::memcpy(r.data() + 0x73, d.data() + 0xA6, 8);
  return r;
}

std::uint32_t DiskTable::count(KernelServices& kernel) {
  if (firstEnumeration_) walk(kernel);
  return count_;
}

void DiskTable::walk(KernelServices& kernel) {
  // The flag is cleared first, so a walk that ends early is still never repeated.
  firstEnumeration_ = false;
  count_ = 0;
  LinearAddress previous = 0;
  // Each step returns a new DCB or ends the walk; the table's size caps the loop, and so does
  // a step count in case IOS kept returning DCBs that are passed over.
  for (std::uint32_t step = 0; step < 0x10000 && count_ < qxio::kMaxDisks; ++step) {
    ServicePacket packet;
    packet.function = kServiceNextDcb;
    // Passing the last DCB found asks IOS for the one after it; 0 starts at the beginning.
    packet.previousDcb = previous;
    packet.dcbType = 0xFF;
    kernel.iosService(packet);
    if (packet.result != 0 || packet.foundDcb == 0) break;
    previous = packet.foundDcb;
    DcbBytes d{};
    // An unreadable DCB is skipped, but previous has already moved on, so the walk still advances.
    if (!readDcb(kernel, packet.foundDcb, d)) continue;
    if ((le32(d.data() + kDcbDeviceFlags) & kDcbPhysicalFlag) == 0) continue;
    const LinearAddress pAddress = le32(d.data());
    DcbBytes p{};
    // If the linked DCB cannot be read, the record is built as if there were none.
    const bool pRead = readDcb(kernel, pAddress, p);
    records_[count_++] = makeDiskRecord(packet.foundDcb, d, pRead ? pAddress : 0, p);
  }
}

}  // namespace bravik::driver
