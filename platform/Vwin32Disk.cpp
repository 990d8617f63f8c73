/*
 * Reads Windows 9x drives through VWIN32. Each run of sectors becomes an absolute-disk packet and
 * a DIOC register block whose layout depends on the platform kind, both passed by flat address to
 * DeviceIoControl on the installed Win9xServices. A set carry flag in the returned registers
 * becomes a Windows error number.
 */
#include "platform/Vwin32Disk.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "base/Endian.h"

namespace bravik::platform {

namespace {

constexpr ResultCode kWinFirstCriticalError = 19;  // ERROR_WRITE_PROTECT, critical-error code 0
constexpr ResultCode kWinGeneralFailure = 31;      // critical-error code 12
constexpr std::uint32_t kMaxPacketCount = 0xFFFF;

}  // namespace

std::array<std::uint8_t, 28> DiocRegisters::bytes() const {
  std::array<std::uint8_t, 28> out{};
  const std::uint32_t words[7] = {ebx, edx, ecx, eax, edi, esi, flags};
  // Words go in struct order at offsets 0 to 24, the same offsets from() reads them back at.
  for (int i = 0; i < 7; ++i) putLe32(out.data() + 4 * i, words[i]);
  return out;
}

DiocRegisters DiocRegisters::from(const std::uint8_t* b) {
  return {le32(b), le32(b + 4), le32(b + 8), le32(b + 12), le32(b + 16), le32(b + 20), le32(b + 24)};
}

std::array<std::uint8_t, 12> absoluteDiskPacket(std::uint64_t sector, std::uint16_t count, std::uint32_t buffer) {
  std::array<std::uint8_t, 12> packet{};
  putLe32(packet.data(), static_cast<std::uint32_t>(sector));  // only the low 32 bits travel
  putLe16(packet.data() + 4, count);
  // Offsets 0, 4 and 6 fill ten bytes; the last two stay zero.
  putLe32(packet.data() + 6, buffer);
  return packet;
}

bool vwin32ReadRegisters(PlatformKind kind, char letter, std::uint32_t packetAddress, DiocRegisters& r,
                         std::uint32_t& code) {
  // On an unsupported kind this returns false with only ebx set and `code` untouched.
  r = {};
  r.ebx = packetAddress;
  if (kind == PlatformKind::Win9xExtended) {
    // Expects an upper-case letter: "C" (0x43) gives 3 here and 2 in the INT 25h form below.
    r.edx = static_cast<std::uint32_t>(letter - 0x40);  // 1 = A:
    r.ecx = 0xFFFFFFFF;
    r.eax = 0x7305;
    code = kVwin32DosDriveInfo;  // ESI 0: read
    return true;
  }
  if (kind == PlatformKind::Win95Base) {
    r.ecx = 0xFFFF;
    r.eax = static_cast<std::uint32_t>(letter - 0x41);  // 0 = A:
    code = kVwin32DosInt25;
    return true;
  }
  return false;
}

ResultCode vwin32CarryError(PlatformKind kind, const DiocRegisters& r) {
  if (kind == PlatformKind::Win9xExtended) {
    const ResultCode error = r.eax & 0xFFFF;
    return error != 0 ? error : kWinGeneralFailure;
  }
  const std::uint32_t critical = r.eax & 0xFF;
  // Example: AL 2 gives 21; any code above 12 gives 31.
  return critical <= 12 ? kWinFirstCriticalError + critical : kWinGeneralFailure;
}

Win9xHandle openVwin32(ResultCode& error) { return openWin9xDevice("\\\\.\\vwin32", error); }

bool vwin32ReadSectors(Win9xHandle vwin32, PlatformKind kind, char letter, std::uint64_t sector, std::uint32_t count,
                       std::uint32_t sectorSize, void* buffer, ResultCode& error) {
  error = 0;
  Win9xServices* services = win9xServices();
  DiocRegisters probe;
  std::uint32_t code = 0;
  // A dry run with address 0 rejects an unsupported kind before the handle or the services are
  // checked.
  if (!vwin32ReadRegisters(kind, letter, 0, probe, code)) {
    error = rc::NoVolumeAccess;
    return false;
  }
  if (!services || vwin32 == 0) {
    error = rc::NotOpen;
    return false;
  }
  const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  auto* at = static_cast<std::uint8_t*>(buffer);
  // The packet's count has 16 bits: a longer run goes in pieces.
  for (std::uint32_t done = 0; done < count;) {
    // Example: 70000 sectors go as 65535 then 4465, the second at sector + 65535 with the buffer
    // advanced by 65535 times sectorSize.
    const std::uint32_t n = std::min(kMaxPacketCount, count - done);
    const std::size_t bytes = std::size_t{n} * sectorSize;
    const std::uint32_t bufferAddress = services->flatAddress(at, bytes);
    std::array<std::uint8_t, 12> packet = absoluteDiskPacket(sector + done, static_cast<std::uint16_t>(n), bufferAddress);
    const std::uint32_t packetAddress = services->flatAddress(packet.data(), packet.size());
    DiocRegisters registers;
    vwin32ReadRegisters(kind, upper, packetAddress, registers, code);
    // out starts as a copy of in, so words the call does not write keep the request's values.
    std::array<std::uint8_t, 28> in = registers.bytes(), out = in;
    const bool called = services->deviceIoControl(vwin32, code, in.data(), 28, out.data(), 28, error);
    // Both flat addresses are released before the result is checked, on success and failure alike.
    services->releaseFlatAddress(packetAddress);
    services->releaseFlatAddress(bufferAddress);
    if (!called) {
      // A failed call that leaves `error` at 0 still reports 31.
      if (error == 0) error = kWinGeneralFailure;
      return false;
    }
    // The call reaches VWIN32 even when the disk service fails; the carry flag tells that.
    const DiocRegisters answer = DiocRegisters::from(out.data());
    if (answer.flags & kCarryFlag) {
      error = vwin32CarryError(kind, answer);
      return false;
    }
    // If a later piece fails, the pieces already read stay in the buffer.
    at += bytes;
    done += n;
  }
  return true;
}

}  // namespace bravik::platform
