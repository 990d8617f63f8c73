// Sector reads through the I/O supervisor: an internal request (IOR) in a packet IOS creates,
// one scatter/gather element pointing at the driver's locked buffer, submitted to the DCB.
#include <array>

#include "base/Endian.h"
#include "driver/QxioDriver.h"

namespace bravik::driver {

namespace {

// Offsets into the I/O request block.
constexpr std::uint32_t kIorStatus = 0x06;
// Offsets of the request's flags, start sector and sector count; the start sector spans two
// little-endian words, low then high.
constexpr std::uint32_t kIorFlags = 0x08;
constexpr std::uint32_t kIorStart = 0x10;
constexpr std::uint32_t kIorCount = 0x18;
constexpr std::uint32_t kIorBufferBlock = 0x1C;
constexpr std::uint32_t kIorPrivateClient = 0x20;
constexpr std::uint32_t kIorVolumeHandle = 0x44;
constexpr std::uint32_t kIorSgdList = 0x48;
constexpr std::uint32_t kIorSgdCount = 0x4C;
constexpr std::uint32_t kIorVolumeDesignator = 0x4D;
constexpr std::uint32_t kIorSize = 0x58;
constexpr std::uint32_t kIorReadFlags = 0x40200D0B;
constexpr std::uint32_t kRequestOffsetInBlock = 100;
// The two terms add up to the 100 bytes before the request, the 0x58-byte request and the 16-byte
// buffer block; the expansion and the scatter/gather elements are added per DCB.
constexpr std::uint32_t kPacketExtra = 16 + 188;

// IOR status to result: 0..2 success (with or without retries or correction), the error
// statuses passed on, anything beyond the known range a general failure.
std::uint32_t statusResult(std::uint16_t status) {
  // Example: status 1 gives kOk, status 30 gives diskStatus(30), and status 45 or more gives
  // kGeneralFailure.
  if (status <= 2) return qxio::kOk;
  if (status <= 44) return qxio::diskStatus(status);
  return qxio::kGeneralFailure;
}

// Writes one little-endian word into kernel memory; false when the kernel refuses the write.
bool put32(KernelServices& kernel, LinearAddress at, std::uint32_t value) {
  std::uint8_t bytes[4];
  putLe32(bytes, value);
  return kernel.writeMemory(at, bytes, 4);
}

}  // namespace

std::uint32_t QxioDriver::readSectorsLocked(const DiocParameters& request) {
  const std::uint32_t startLow = le32(request.input);
  const std::uint32_t startHigh = le32(request.input + 4);
  const std::uint32_t count = le32(request.input + 8);
  const std::uint32_t index = le32(request.input + 12);
  // Checks against the stored count only, so before any disk-count request has walked the DCBs
  // every index is refused.
  if (index >= disks_.size()) return qxio::kInvalidDrive;
  const DiskRecord& record = disks_.record(index);
  const LinearAddress dAddress = le32(record.data() + qxio::record::kDcb);
  if (dAddress == 0) return qxio::kInvalidDrive;
  // Multiplied in 64 bits so a large count times the sector size cannot wrap below the output
  // size.
  const std::uint64_t wanted = static_cast<std::uint64_t>(count) * le32(record.data() + qxio::record::kBytesPerSector);
  if (request.outputSize < wanted) return qxio::kInsufficientBuffer;
  if (le32(record.data() + qxio::record::kValid) != 1) return qxio::kNotSupported;

  DcbBytes d{}, p{};
  const LinearAddress pAddress = le32(record.data() + qxio::record::kPhysicalDcb);
  // Both DCBs must be readable: the expansion length comes from the physical DCB, and the
  // scatter/gather depth comes from this one.
  if (!readDcb(kernel_, dAddress, d) || !readDcb(kernel_, pAddress, p)) return qxio::kGeneralFailure;
  const std::uint32_t expansion = le32(p.data() + kDcbExpansionLength);
  const std::uint32_t sgdLevels = d[kDcbSgdLevels];
  // Packet layout: expansion, then the 100 bytes before the request, the request, one 8-byte
  // element per level, and the buffer block. Example: expansion 0x20 and 2 levels give 32 + 16 +
  // 204 = 252 bytes, with the request at 132.
  const std::uint64_t packetSize = static_cast<std::uint64_t>(expansion) + 8ull * sgdLevels + kPacketExtra;
  // The service packet carries 16-bit sizes: a DCB asking for more cannot get a packet.
  if (packetSize > 0xFFFF) return qxio::kNotEnoughMemory;

  ServicePacket create;
  create.function = kServiceCreatePacket;
  create.packetSize = static_cast<std::uint16_t>(packetSize);
  create.requestOffset = static_cast<std::uint16_t>(expansion + kRequestOffsetInBlock);
  create.flags = 2;
  kernel_.iosService(create);
  // Nothing has been allocated yet, so this return needs no release.
  if (create.packet == 0) return qxio::kNotEnoughMemory;

  const LinearAddress block = create.packet + expansion;
  const LinearAddress ior = block + kRequestOffsetInBlock;
  const LinearAddress sgd = ior + kIorSize;
  const LinearAddress bufferBlock = sgd + 8 * sgdLevels;
  // The next request and the function (0, read) at offsets 0 and 4 stay zero.
  std::array<std::uint8_t, kIorSize> fields{};
  putLe32(fields.data() + kIorFlags, kIorReadFlags);
  putLe32(fields.data() + kIorStart, startLow);
  putLe32(fields.data() + kIorStart + 4, startHigh);
  putLe32(fields.data() + kIorCount, count);
  putLe32(fields.data() + kIorBufferBlock, bufferBlock);
  putLe32(fields.data() + kIorPrivateClient, expansion + kRequestOffsetInBlock);
  putLe32(fields.data() + kIorVolumeHandle, le32(d.data() + kDcbRequestHandle));
  putLe32(fields.data() + kIorSgdList, sgd);
  fields[kIorSgdCount] = 1;
  fields[kIorVolumeDesignator] = record[qxio::record::kUnit];
  // The block holds the physical and the logical DCB at +4 and +8. The single element holds the
  // locked buffer and the sector count. The buffer block holds the count and the buffer, followed
  // by two zero words. The chain stops at the first failed write.
  const bool written = put32(kernel_, block + 4, pAddress) && put32(kernel_, block + 8, dAddress) &&
                       kernel_.writeMemory(ior, fields.data(), kIorSize) && put32(kernel_, sgd, readBuffer_) &&
                       put32(kernel_, sgd + 4, count) && put32(kernel_, bufferBlock, count) &&
                       put32(kernel_, bufferBlock + 4, readBuffer_) && put32(kernel_, bufferBlock + 8, 0) &&
                       put32(kernel_, bufferBlock + 12, 0);

  std::uint32_t result = qxio::kGeneralFailure;
  if (written) {
    // A nonzero criteria answer skips submission, and the request answers diskStatus(0).
    if (kernel_.iosCriteria(create.packet) != 0) {
      result = qxio::diskStatus(0);
    } else {
      // Submitted inside the critical section; the simulated kernel fails any request made outside
      // it.
      kernel_.beginCriticalSection();
      kernel_.iosInternalRequest(create.packet, dAddress);
      kernel_.endCriticalSection();
      std::uint8_t status[2] = {0xFF, 0xFF};
      result = kernel_.readMemory(ior + kIorStatus, status, 2) ? statusResult(le16(status)) : qxio::kGeneralFailure;
    }
  }
  // Reached on every path after creation, so the packet is released even when a write failed.
  ServicePacket release;
  release.function = kServiceReleasePacket;
  release.packet = create.packet;
  kernel_.iosService(release);

  // Copies the whole output size. The dispatcher caps that size at the transfer maximum, which is
  // the size of the locked buffer.
  if (result == qxio::kOk && !kernel_.readMemory(readBuffer_, request.output, request.outputSize))
    result = qxio::kGeneralFailure;
  return result;
}

}  // namespace bravik::driver
