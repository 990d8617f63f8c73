/*
 * Puts a QxioDriver on a SimKernel of given disks and faults and loads it with the dynamic-init
 * system control at construction. Each request's input is packed as little-endian fields into a
 * byte vector, sent through deviceIoControl, and the driver's code is returned. Declaring kernel
 * before qxio matters: members are built in that order, and qxio is handed the kernel.
 */
#pragma once
// The QXIO driver loaded on a simulated kernel, with its requests as typed calls.
#include <cstdint>
#include <vector>

#include "base/Endian.h"
#include "base/QxioProtocol.h"
#include "driver/QxioDriver.h"
#include "driver/sim/SimKernel.h"

namespace bravik::test {

// A disk of `sectors` sectors whose every sector starts with its number and is filled with a
// pattern of that number and `seed`.
inline driver::sim::SimDisk patternedDisk(std::uint32_t sectors, std::uint8_t seed, std::uint32_t bytesPerSector = 512) {
  driver::sim::SimDisk disk;
  disk.bytesPerSector = bytesPerSector;
  disk.bytes.resize(std::size_t{sectors} * bytesPerSector);
  for (std::uint32_t s = 0; s < sectors; ++s) {
    std::uint8_t* at = disk.bytes.data() + std::size_t{s} * bytesPerSector;
    // For example, with seed 0, byte i of sector 2 is 14 + i modulo 256. Its first four bytes are
    // then overwritten by 2 in little-endian order.
    for (std::uint32_t i = 0; i < bytesPerSector; ++i) at[i] = static_cast<std::uint8_t>(s * 7 + i + seed);
    putLe32(at, s);
  }
  return disk;
}

struct DriverHarness {
  explicit DriverHarness(std::vector<driver::sim::SimDisk> disks, driver::sim::SimFaults faults = {})
      : kernel(std::move(disks), faults), qxio(kernel) {
    loaded = qxio.systemControl(driver::kSysDynamicDeviceInit);
  }

  std::uint32_t call(std::uint32_t code, const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
    driver::DiocParameters p;
    p.code = code;
    // Empty vectors are passed as null pointers with size 0.
    p.input = in.empty() ? nullptr : in.data();
    p.inputSize = static_cast<std::uint32_t>(in.size());
    p.output = out.empty() ? nullptr : out.data();
    p.outputSize = static_cast<std::uint32_t>(out.size());
    return qxio.deviceIoControl(p);
  }
  std::uint32_t count(std::uint32_t& n) {
    std::vector<std::uint8_t> out(4);
    const std::uint32_t r = call(qxio::kDiskCount, {}, out);
    // n is read whatever the call returns, so it is 0 when the driver writes nothing.
    n = le32(out.data());
    return r;
  }
  std::uint32_t record(std::uint32_t index, std::vector<std::uint8_t>& out) {
    out.assign(qxio::kRecordSize, 0);
    std::vector<std::uint8_t> in(4);
    putLe32(in.data(), index);
    return call(qxio::kDiskRecord, in, out);
  }
  // The input is the start sector at offset 0, the count at 8 and the disk index at 12. out keeps
  // the caller's size, which is the buffer the driver sees.
  std::uint32_t read(std::uint32_t index, std::uint64_t start, std::uint32_t count, std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> in(16);
    putLe64(in.data(), start);
    putLe32(in.data() + 8, count);
    putLe32(in.data() + 12, index);
    return call(qxio::kReadSectors, in, out);
  }
  std::uint32_t geometry(std::uint32_t drive, std::uint32_t useExtended, std::vector<std::uint8_t>& out) {
    out.assign(qxio::kGeometryAnswerSize, 0);
    std::vector<std::uint8_t> in(8);
    putLe32(in.data(), drive);
    putLe32(in.data() + 4, useExtended);
    return call(qxio::kBiosGeometry, in, out);
  }

  driver::sim::SimKernel kernel;
  driver::QxioDriver qxio;
  bool loaded = false;
};

}  // namespace bravik::test
