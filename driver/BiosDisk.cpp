/*
 * Serves the driver's two BIOS requests. biosGeometry tries the extended parameters call (48h)
 * when the request asks for it and falls back to the classic call (08h). biosRead reads with an
 * address packet (42h) or turns a linear sector into cylinder, head and sector for 02h. Every call
 * goes through int13, with data passed in V86 buffers taken from KernelServices and freed once the
 * interrupt returns. BIOS errors are mapped by biosErrorResult, and answers are written as
 * little-endian fields.
 */
#include "driver/BiosDisk.h"

#include <array>

#include "base/Endian.h"
#include "base/QxioProtocol.h"

namespace bravik::driver {

namespace {

// The 48h parameter buffer's size, also written into its first word before the call.
constexpr std::uint32_t kExtendedParametersSize = 66;
// Reported when 08h succeeds but the drive number lies beyond the count of disks it returns in DL.
constexpr std::uint32_t kDriveBeyondCount = 49;
constexpr std::uint32_t kAddressPacketSize = 16;

struct Geometry {
  std::uint32_t bytesPerSector = 0, heads = 0, cylinders = 0, sectorsPerTrack = 0;
  std::uint64_t total = 0;
  std::uint32_t kind = 0;
};

// Splits a V86 address into a segment and an offset: 0x12340010 gives segment 0x1234 and offset
// 0x0010.
void pointAt(std::uint16_t& segment, std::uint32_t& offsetRegister, std::uint32_t v86Address) {
  segment = static_cast<std::uint16_t>(v86Address >> 16);
  offsetRegister = v86Address & 0xFFFF;
}

// Runs INT 13h; the BIOS error (AH when the carry comes back set), 0 on success.
std::uint32_t int13(KernelServices& kernel, ClientRegisters& registers) {
  // Carry is preset, so a call that leaves it set is read as failing with AH.
  registers.carry = true;
  kernel.nestedInt13(registers);
  return registers.carry ? registers.ah() : 0;
}

std::uint32_t extendedGeometry(KernelServices& kernel, std::uint8_t drive, Geometry& g) {
  std::array<std::uint8_t, kExtendedParametersSize> parameters{};
  putLe16(parameters.data(), kExtendedParametersSize);
  std::uint32_t v86 = 0;
  if (!kernel.allocateV86Buffer(parameters.data(), kExtendedParametersSize, v86)) return qxio::kNotEnoughMemory;
  ClientRegisters r;
  r.eax = 0x4800;
  r.edx = drive;
  pointAt(r.ds, r.esi, v86);
  const std::uint32_t error = int13(kernel, r);
  kernel.freeV86Buffer(v86, parameters.data(), kExtendedParametersSize);
  if (error != 0) return biosErrorResult(error);
  const std::uint16_t size = le16(parameters.data());
  // The size the BIOS returns sets the kind: up to 26 gives 1, up to 30 gives 2, up to 66 gives 3,
  // and anything larger is unusable.
  g.kind = size <= 26 ? 1 : size <= 30 ? 2 : size <= 66 ? 3 : qxio::kUnusableGeometry;
  g.bytesPerSector = le16(parameters.data() + 24);
  g.heads = le32(parameters.data() + 8);
  g.cylinders = le32(parameters.data() + 4);
  g.sectorsPerTrack = le32(parameters.data() + 12);
  g.total = le64(parameters.data() + 16);
  return qxio::kOk;
}

std::uint32_t classicGeometry(KernelServices& kernel, std::uint8_t drive, Geometry& g) {
  ClientRegisters r;
  r.eax = 0x0800;
  r.edx = drive;
  std::uint32_t error = int13(kernel, r);
  // DL holds the number of hard disks. Drive 0x81 with DL 1 gives 1 >= 1, which is reported as
  // beyond the count.
  if (error == 0 && static_cast<std::uint32_t>(drive - 0x80) >= r.dl()) error = kDriveBeyondCount;
  if (error != 0) return biosErrorResult(error);
  g.bytesPerSector = 512;
  g.heads = r.dh() + 1u;
  // CL bits 6 and 7 become cylinder bits 8 and 9 (times 4 after the mask). CH 0xFF with CL 0xFF
  // gives 255+768+1 = 1024 cylinders and 63 sectors per track.
  g.cylinders = r.ch() + ((r.cl() & 0xC0u) * 4u) + 1u;
  g.sectorsPerTrack = r.cl() & 0x3Fu;
  // The product is cut to 32 bits before it is stored as the 64-bit total.
  g.total = static_cast<std::uint32_t>(g.cylinders * g.sectorsPerTrack * g.heads);
  g.kind = qxio::kClassicGeometry;
  return qxio::kOk;
}

// Reads through INT 13h with the V86 buffer `v86` already holding room for the sectors.
std::uint32_t extendedRead(KernelServices& kernel, std::uint8_t drive, std::uint64_t start, std::uint32_t count,
                           std::uint32_t v86) {
  std::array<std::uint8_t, kAddressPacketSize> packet{};
  packet[0] = kAddressPacketSize;
  // The sector count is truncated to 16 bits; the buffer address is stored as offset, then
  // segment.
  putLe16(packet.data() + 2, static_cast<std::uint16_t>(count));
  putLe16(packet.data() + 4, static_cast<std::uint16_t>(v86 & 0xFFFF));
  putLe16(packet.data() + 6, static_cast<std::uint16_t>(v86 >> 16));
  putLe64(packet.data() + 8, start);
  std::uint32_t packetV86 = 0;
  if (!kernel.allocateV86Buffer(packet.data(), kAddressPacketSize, packetV86)) return qxio::kNotEnoughMemory;
  ClientRegisters r;
  r.eax = 0x4200;
  r.edx = drive;
  pointAt(r.ds, r.esi, packetV86);
  const std::uint32_t error = int13(kernel, r);
  kernel.freeV86Buffer(packetV86, nullptr, kAddressPacketSize);
  // An error of 0 maps to kOk.
  return biosErrorResult(error);
}

}  // namespace

std::uint32_t biosErrorResult(std::uint32_t error) {
  if (error == 0) return qxio::kOk;
  // Codes 1 to 204 pass through qxio::diskStatus; anything above is a general failure.
  return error > 204 ? qxio::kGeneralFailure : qxio::diskStatus(error);
}

std::uint32_t biosGeometry(KernelServices& kernel, const std::uint8_t* input, std::uint8_t* output) {
  const std::uint8_t drive = input[0];
  // Only hard disks, whose drive number has bit 7 set, are served.
  if ((drive & 0x80) == 0) return qxio::kInvalidParameter;
  Geometry g;
  // The result starts as a failure, so the classic call runs whenever the extended one is not
  // requested or fails.
  std::uint32_t result = 1;
  if (le32(input + 4) != 0) result = extendedGeometry(kernel, drive, g);
  if (result != qxio::kOk) {
    // Fields left by a failed extended call are cleared so none mix into the classic answer.
    g = Geometry{};
    result = classicGeometry(kernel, drive, g);
  }
  if (result != qxio::kOk) return result;
  putLe32(output, g.bytesPerSector);
  putLe32(output + 4, g.heads);
  putLe32(output + 8, g.cylinders);
  putLe32(output + 12, g.sectorsPerTrack);
  putLe64(output + 16, g.total);
  putLe32(output + 24, g.kind);
  return qxio::kOk;
}

std::uint32_t biosRead(KernelServices& kernel, const std::uint8_t* input, std::uint8_t* output,
                       std::uint32_t outputSize) {
  const std::uint64_t start = le64(input);
  const std::uint32_t count = le32(input + 8);
  const std::uint8_t drive = input[12];
  const std::uint32_t bytesPerSector = le32(input + 16);
  const std::uint32_t sectorsPerTrack = le32(input + 20);
  const std::uint32_t heads = le32(input + 24);
  const std::uint32_t cylinders = le32(input + 28);
  const bool useExtended = le32(input + 32) != 0;
  const std::uint64_t bytes = static_cast<std::uint64_t>(count) * bytesPerSector;
  // The byte count is checked against the output in 64 bits before it is narrowed.
  if ((drive & 0x80) == 0 || outputSize < bytes) return qxio::kInvalidParameter;
  const auto size = static_cast<std::uint32_t>(bytes);  // at most the output's 65536 bytes

  if (useExtended) {
    std::uint32_t v86 = 0;
    if (!kernel.allocateV86Buffer(output, size, v86)) return qxio::kNotEnoughMemory;
    const std::uint32_t result = extendedRead(kernel, drive, start, count, v86);
    kernel.freeV86Buffer(v86, output, size);
    return result;
  }
  // AL carries the sector count, so only 1 to 255 fit; zero heads or sectors per track would
  // divide by zero below.
  if (count < 1 || count > 255 || sectorsPerTrack == 0 || heads == 0) return qxio::kInvalidParameter;
  // Start 1000 with 63 sectors per track and 16 heads gives sector 56, track 15, head 15 and
  // cylinder 0.
  const std::uint64_t sector = start % sectorsPerTrack + 1;
  const std::uint64_t track = start / sectorsPerTrack;
  const std::uint64_t head = track % heads;
  const std::uint64_t cylinder = track / heads;
  if (cylinder >= cylinders) return qxio::kInvalidParameter;
  std::uint32_t v86 = 0;
  if (!kernel.allocateV86Buffer(output, size, v86)) return qxio::kNotEnoughMemory;
  ClientRegisters r;
  r.eax = 0x0200 | count;
  // CH takes the cylinder's low 8 bits, CL bits 6 and 7 its bits 8 and 9, and CL bits 0 to 5 the
  // sector.
  r.ecx = static_cast<std::uint32_t>(((cylinder & 0xFF) << 8) | (((cylinder >> 8) & 0x3) << 6) | (sector & 0x3F));
  // DH holds the head and DL the drive.
  r.edx = static_cast<std::uint32_t>((head & 0xFF) << 8) | drive;
  pointAt(r.es, r.ebx, v86);
  const std::uint32_t error = int13(kernel, r);
  kernel.freeV86Buffer(v86, output, size);
  return biosErrorResult(error);
}

}  // namespace bravik::driver
