// Feeds arbitrary requests to the QXIO driver's dispatcher on a simulated kernel with a hard disk,
// a CD-ROM and a disk without BIOS answers: any control code, any input and output sizes with or
// without buffers, any input bytes, and kernel failures chosen by the input.
//   byte 0     control code 0x210000 + (byte % 7), 255: the close code
//   bytes 1-2  input size; bytes 3-5 output size (at most 70000)
//   byte 6     bit 0 no input buffer, bit 1 no output buffer, bit 2 overlapped
//   byte 7     bit 0 the criteria routine refuses, bit 1 no I/O packets, bits 2-3 V86 buffers - 1,
//              bits 4-7 a forced IOR status (0: none)
//   the rest   the input bytes (zeros past their end)
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Endian.h"
#include "driver/QxioDriver.h"
#include "driver/sim/SimKernel.h"

namespace {

std::vector<bravik::driver::sim::SimDisk> disks() {
  using bravik::driver::sim::SimDisk;
  SimDisk hard;
  hard.bytes.resize(64 * 512, 0x5A);
  hard.biosCylinders = 2;
  hard.badSectors[40] = 0x10;
  SimDisk cdrom;
  cdrom.deviceType = 5;
  cdrom.unit = 0xE0;
  SimDisk silent;
  silent.bytes.resize(16 * 2048, 0xA5);
  silent.bytesPerSector = 2048;
  silent.unit = 0x81;
  silent.bios = bravik::driver::sim::BiosAnswer::None;
  return {hard, cdrom, silent};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  if (size < 8) return 0;
  driver::sim::SimFaults faults;
  faults.criteriaRefuses = data[7] & 1;
  faults.refusePacket = data[7] & 2;
  faults.v86BuffersLeft = ((data[7] >> 2) & 3) - 1;
  faults.forcedStatus = (data[7] >> 4) ? (data[7] >> 4) * 3 : -1;
  driver::sim::SimKernel kernel(disks(), faults);
  driver::QxioDriver qxio(kernel);
  if (!qxio.systemControl(driver::kSysDynamicDeviceInit)) return 0;

  std::vector<std::uint8_t> input(le16(data + 1));
  for (std::size_t i = 8; i < size && i - 8 < input.size(); ++i) input[i - 8] = data[i];
  const std::uint32_t outputSize = (data[3] | (data[4] << 8) | (data[5] << 16)) % 70001;
  std::vector<std::uint8_t> output(outputSize);
  driver::DiocParameters request;
  request.code = data[0] == 255 ? driver::kDiocClose : 0x210000u + data[0] % 7;
  request.input = (data[6] & 1) || input.empty() ? nullptr : input.data();
  request.inputSize = static_cast<std::uint32_t>(input.size());
  request.output = (data[6] & 2) || output.empty() ? nullptr : output.data();
  request.outputSize = outputSize;
  request.overlapped = data[6] & 4;
  // The disk table first, then the request twice: the second runs on the state the first left.
  std::vector<std::uint8_t> count(4);
  driver::DiocParameters countRequest;
  countRequest.code = qxio::kDiskCount;
  countRequest.output = count.data();
  countRequest.outputSize = 4;
  qxio.deviceIoControl(countRequest);
  qxio.deviceIoControl(request);
  qxio.deviceIoControl(request);
  qxio.systemControl(driver::kSysDynamicDeviceExit);
  return 0;
}
