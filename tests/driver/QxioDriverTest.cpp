/*
 * Drives the simulated disk driver through DriverHarness and checks what each control code
 * answers. The tests cover load and unload messages, request size checks, the walk that builds the
 * disk table, sector reads through the I/O path, BIOS geometry and BIOS reads. Each test builds
 * its own harness from SimDisk descriptions and optional SimFaults, then checks returned result
 * codes and output bytes. Kernel counters (pages, packets, V86 buffers, mutex, walk steps) confirm
 * that every path, failing ones included, gives back what it took.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "driver/BiosDisk.h"
#include "tests/driver/DriverHarness.h"

namespace bravik::test {
namespace {

using driver::sim::BiosAnswer;
using driver::sim::SimDisk;
using driver::sim::SimFaults;

// A physical disk description with device type 5, unit 0xE0 and zero device flags; it has no
// sector bytes of its own, so tests use it only for the disk table and its record.
SimDisk cdrom() {
  SimDisk disk;
  disk.deviceType = 5;
  disk.unit = 0xE0;
  disk.deviceFlags = 0;
  return disk;
}

// An eight-sector patterned disk whose DCB is marked not physical, so the DCB walk must skip it.
SimDisk logicalVolume() {
  SimDisk disk = patternedDisk(8, 0);
  disk.physical = false;
  return disk;
}

// Copies `count` sectors starting at `start` out of the simulated disk's bytes, as the expected
// result of a read; the range must lie within `disk.bytes`.
std::vector<std::uint8_t> sectorsOf(const SimDisk& disk, std::uint64_t start, std::uint32_t count) {
  const auto from = static_cast<std::ptrdiff_t>(start * disk.bytesPerSector);
  return {disk.bytes.begin() + from, disk.bytes.begin() + from + std::ptrdiff_t{count} * disk.bytesPerSector};
}

// Covers the message and open/close codes that need no disk, the buffer lifetime across a dynamic
// exit, and a harness whose registration is refused.
TEST(QxioDriver, ControlMessagesAndHandleCodes) {
  DriverHarness h({patternedDisk(16, 1)});
  EXPECT_TRUE(h.loaded);
  EXPECT_TRUE(h.kernel.registered());
  EXPECT_TRUE(h.qxio.systemControl(0x01));  // any other message succeeds
  std::vector<std::uint8_t> none;
  EXPECT_EQ(h.call(driver::kDiocOpen, {}, none), 0u);
  EXPECT_EQ(h.call(driver::kDiocClose, {}, none), 1u);
  // A code outside the driver's set and any overlapped request both give kNotSupported, even when
  // the code is one the driver knows.
  EXPECT_EQ(h.call(0x210006, {}, none), qxio::kNotSupported);
  driver::DiocParameters overlapped;
  overlapped.code = qxio::kDiskCount;
  overlapped.overlapped = true;
  EXPECT_EQ(h.qxio.deviceIoControl(overlapped), qxio::kNotSupported);
  // Events 2 and 3 answer 0, while event 0 answers 0xFFFF.
  EXPECT_EQ(driver::QxioDriver::asyncEvent(2), 0);
  EXPECT_EQ(driver::QxioDriver::asyncEvent(3), 0);
  EXPECT_EQ(driver::QxioDriver::asyncEvent(0), 0xFFFF);

  // The read buffer exists from the first read to the dynamic exit.
  std::uint32_t n = 0;
  ASSERT_EQ(h.count(n), 0u);
  std::vector<std::uint8_t> out(512);
  ASSERT_EQ(h.read(0, 0, 1, out), 0u);
  // The first read allocates 16 pages for the read buffer, and the dynamic exit frees all of them.
  EXPECT_EQ(h.kernel.pagesAllocated(), 16);
  EXPECT_TRUE(h.qxio.systemControl(driver::kSysDynamicDeviceExit));
  EXPECT_EQ(h.kernel.pagesAllocated(), 0);

  // When the kernel refuses registration, `loaded` stays false.
  SimFaults refused;
  refused.refuseRegistration = true;
  DriverHarness notLoaded({patternedDisk(16, 1)}, refused);
  EXPECT_FALSE(notLoaded.loaded);
}

// Each row sets one size or null pointer just outside what its code accepts. The table implies
// these limits: the count code takes no input and 4 to 256 output bytes; a record needs 4 to 256
// input and at least 123 output bytes; a read needs 16 input and 512 to 65536 output bytes;
// geometry needs 8 in and 28 out; a BIOS read needs 36 in and at most 65536 out. The null-pointer
// rows use sizes that pass these limits, so null is checked only after size.
TEST(QxioDriver, RequestSizesAreCheckedBeforeAnyWork) {
  struct Case {
    std::uint32_t code;
    std::uint32_t inSize, outSize;
    bool nullIn, nullOut;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {qxio::kDiskCount, 4, 4, false, false, qxio::kInvalidUserBuffer},
      {qxio::kDiskCount, 0, 3, false, false, qxio::kInsufficientBuffer},
      {qxio::kDiskCount, 0, 257, false, false, qxio::kInvalidUserBuffer},
      {qxio::kDiskCount, 0, 4, false, true, qxio::kInvalidParameter},
      {qxio::kDiskRecord, 3, 123, false, false, qxio::kInsufficientBuffer},
      {qxio::kDiskRecord, 257, 123, false, false, qxio::kInvalidUserBuffer},
      {qxio::kDiskRecord, 4, 122, false, false, qxio::kInsufficientBuffer},
      {qxio::kDiskRecord, 4, 123, true, false, qxio::kInvalidParameter},
      {qxio::kReadSectors, 15, 512, false, false, qxio::kInsufficientBuffer},
      {qxio::kReadSectors, 16, 511, false, false, qxio::kInsufficientBuffer},
      {qxio::kReadSectors, 16, 65537, false, false, qxio::kInvalidUserBuffer},
      {qxio::kReadSectors, 16, 512, false, true, qxio::kInvalidParameter},
      {qxio::kBiosGeometry, 7, 28, false, false, qxio::kInsufficientBuffer},
      {qxio::kBiosGeometry, 8, 27, false, false, qxio::kInsufficientBuffer},
      {qxio::kBiosRead, 35, 512, false, false, qxio::kInsufficientBuffer},
      {qxio::kBiosRead, 36, 65537, false, false, qxio::kInvalidUserBuffer},
  };
  // The 300-byte input and 70000-byte output buffers are large enough for every size a row claims,
  // so the driver never reads past real memory.
  DriverHarness h({patternedDisk(16, 1)});
  std::vector<std::uint8_t> in(300), out(70000);
  for (const Case& c : cases) {
    driver::DiocParameters p;
    p.code = c.code;
    p.input = c.nullIn ? nullptr : in.data();
    p.inputSize = c.inSize;
    p.output = c.nullOut ? nullptr : out.data();
    p.outputSize = c.outSize;
    EXPECT_EQ(h.qxio.deviceIoControl(p), c.expected) << std::hex << c.code << " " << c.inSize << " " << c.outSize;
  }
  // No DCB walk step and no internal request are made, which shows that every rejection happens
  // before any disk work.
  EXPECT_EQ(h.kernel.dcbWalkSteps(), 0);
  EXPECT_EQ(h.kernel.internalRequests(), 0);
}

// Builds a table from two hard disks, a CD-ROM and a logical volume, and checks the record fields
// the walk copies from each DCB.
TEST(QxioDriver, DcbWalkListsPhysicalDevicesOnceAndRecordsTheirFields) {
  SimDisk second = patternedDisk(64, 2, 2048);
  second.unit = 0x81;
  second.heads = 4;
  second.sectorsPerTrack = 16;
  DriverHarness h({patternedDisk(100, 1), logicalVolume(), cdrom(), second});
  std::uint32_t n = 0;
  ASSERT_EQ(h.count(n), 0u);
  EXPECT_EQ(n, 3u);  // the logical DCB is passed over
  // The walk step count is taken after the first count so that the second count can be shown to
  // add none.
  const int steps = h.kernel.dcbWalkSteps();
  ASSERT_EQ(h.count(n), 0u);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(h.kernel.dcbWalkSteps(), steps);  // answered from the table

  std::vector<std::uint8_t> r;
  ASSERT_EQ(h.record(0, r), 0u);
  // For the first disk the two DCB address fields both hold the same DCB address.
  EXPECT_EQ(le32(&r[0x00]), 1u);
  EXPECT_EQ(le32(&r[0x04]), h.kernel.dcbAddress(0));
  EXPECT_EQ(le32(&r[0x08]), h.kernel.dcbAddress(0));
  EXPECT_EQ(le32(&r[qxio::record::kBytesPerSector]), 512u);
  EXPECT_EQ(r[qxio::record::kDeviceType], 0);
  EXPECT_EQ(r[qxio::record::kUnit], 0x80);
  EXPECT_EQ(le32(&r[qxio::record::kDeviceFlags]), 0x8001u);
  EXPECT_EQ(le64(&r[qxio::record::kTotalSectors]), 100u);
  EXPECT_EQ(std::memcmp(&r[0x57], "SIMULATE", 8), 0);
  ASSERT_EQ(h.record(1, r), 0u);
  EXPECT_EQ(r[qxio::record::kDeviceType], 5);
  ASSERT_EQ(h.record(2, r), 0u);
  EXPECT_EQ(le32(&r[qxio::record::kBytesPerSector]), 2048u);
  EXPECT_EQ(le32(&r[qxio::record::kHeads]), 4u);
  // The second disk has 64 sectors, 4 heads and 16 sectors per track, so its cylinder count is 64
  // / (4 × 16) = 1.
  EXPECT_EQ(le32(&r[qxio::record::kCylinders]), 1u);
  EXPECT_EQ(le32(&r[qxio::record::kSectorsPerTrack]), 16u);
  // Index 3 equals the count of three listed disks, and 0xFFFFFFFF is also out of range; neither
  // may wrap around to a valid entry.
  EXPECT_EQ(h.record(3, r), qxio::kInvalidDrive);
  EXPECT_EQ(h.record(0xFFFFFFFF, r), qxio::kInvalidDrive);
}

TEST(QxioDriver, DiskTableHoldsAtMostOneHundredDisks) {
  // Five more disks than the table holds; the count stops at 100, so index 99 is the last valid
  // one.
  std::vector<SimDisk> disks(105, patternedDisk(1, 0));
  DriverHarness h(std::move(disks));
  std::uint32_t n = 0;
  ASSERT_EQ(h.count(n), 0u);
  EXPECT_EQ(n, 100u);
  std::vector<std::uint8_t> r;
  EXPECT_EQ(h.record(99, r), 0u);
  EXPECT_EQ(h.record(100, r), qxio::kInvalidDrive);
}

// Calls makeDiskRecord directly with hand-built DCB bytes. The arguments are the DCB address, its
// bytes, the physical DCB address and the physical DCB's bytes. The sector size and bus come from
// the physical DCB; offset 0x70 and the expansion length come from the other one.
TEST(QxioDriver, RecordTakesSectorSizeAndBusFromThePhysicalDcb) {
  driver::DcbBytes d{}, p{};
  putLe32(p.data() + driver::kDcbBlockSize, 256);
  p[driver::kDcbBusType] = 9;
  putLe32(p.data() + driver::kDcbDeviceFlags2, 2);
  putLe32(d.data() + 0x70, 0x1234);
  putLe32(d.data() + driver::kDcbExpansionLength, 0x40);
  driver::DiskRecord r = driver::makeDiskRecord(0x1000, d, 0x2000, p);
  // A physical block size of 256 with bus 9 and flags2 of 2 gives a 512-byte sector size and bus
  // byte 0xFF.
  EXPECT_EQ(le32(&r[0x0C]), 512u);
  EXPECT_EQ(r[0x18], 0xFF);
  EXPECT_EQ(le32(&r[0x10]), 0x1234u);
  EXPECT_EQ(le32(&r[0x14]), 0x40u);
  // Block size 4096 with bus 3 and flags2 of 0 gives 2048 and passes bus 3 through; with the 256
  // case, this fits a sector size held within 512 to 2048.
  putLe32(p.data() + driver::kDcbBlockSize, 4096);
  p[driver::kDcbBusType] = 3;
  putLe32(p.data() + driver::kDcbDeviceFlags2, 0);
  r = driver::makeDiskRecord(0x1000, d, 0x2000, p);
  EXPECT_EQ(le32(&r[0x0C]), 2048u);
  EXPECT_EQ(r[0x18], 3);
  // A zero physical DCB address gives the default sector size of 512 and bus 0xFF, and also leaves
  // the two fields copied from the DCB at zero.
  r = driver::makeDiskRecord(0x1000, d, 0, p);
  EXPECT_EQ(le32(&r[0x0C]), 512u);
  EXPECT_EQ(r[0x18], 0xFF);
  EXPECT_EQ(le32(&r[0x10]), 0u);
  EXPECT_EQ(le32(&r[0x14]), 0u);
}

// Runs the same reads on 512-byte and 2048-byte sector disks, so the largest count (kMaxTransfer /
// bytesPerSector) differs between the two passes.
TEST(QxioDriver, ReadsSectorsThroughIosUpToTheLockedBufferSize) {
  for (const std::uint32_t bytesPerSector : {512u, 2048u}) {
    DriverHarness h({patternedDisk(300, 3, bytesPerSector)});
    std::uint32_t n = 0;
    ASSERT_EQ(h.count(n), 0u);
    const std::uint32_t most = qxio::kMaxTransfer / bytesPerSector;
    for (const std::uint32_t count : {1u, 7u, most}) {
      std::vector<std::uint8_t> out(std::size_t{count} * bytesPerSector);
      ASSERT_EQ(h.read(0, 5, count, out), 0u) << count;
      EXPECT_EQ(out, sectorsOf(h.kernel.disks()[0], 5, count));
    }
    // One byte short of two sectors fails the size check before any I/O takes place.
    std::vector<std::uint8_t> tooSmall(std::size_t{2} * bytesPerSector - 1);
    EXPECT_EQ(h.read(0, 0, 2, tooSmall), qxio::kInsufficientBuffer);
    std::vector<std::uint8_t> tooLarge(qxio::kMaxTransfer + 1);
    EXPECT_EQ(h.read(0, 0, 1, tooLarge), qxio::kInvalidUserBuffer);
    // After successful and rejected reads alike, no I/O packet stays allocated and the driver's
    // mutex is released.
    EXPECT_EQ(h.kernel.livePackets(), 0);
    EXPECT_FALSE(h.kernel.mutexHeld());
  }
}

// Covers media errors, range errors, a drive index equal to the count, an overflowing byte size,
// forced I/O statuses, a refusing criteria check and a refused packet. After each failure a plain
// read still succeeds and no packet is leaked.
TEST(QxioDriver, ReadFailuresGiveTheirResults) {
  SimDisk disk = patternedDisk(64, 4);
  disk.badSectors[10] = 0x10;
  DriverHarness h({disk});
  std::uint32_t n = 0;
  ASSERT_EQ(h.count(n), 0u);
  std::vector<std::uint8_t> out(8 * 512);
  // Sectors 6 to 13 include bad sector 10, so the whole request fails with the media-error result.
  EXPECT_EQ(h.read(0, 6, 8, out), 0xD0000011u);   // a bad sector in the middle of the request
  EXPECT_EQ(h.read(0, 60, 8, out), 0xD0000011u);  // beyond the disk's end
  EXPECT_EQ(h.read(0, 0x1'0000'0000ull, 1, out), 0xD0000011u);
  EXPECT_EQ(h.read(1, 0, 1, out), qxio::kInvalidDrive);  // index equal to the count
  // A count whose byte size overflows 32 bits is still too large for the buffer.
  EXPECT_EQ(h.read(0, 0, 0x00800001, out), qxio::kInsufficientBuffer);
  EXPECT_EQ(h.read(0, 0, 8, out), 0u);
  EXPECT_EQ(h.kernel.livePackets(), 0);

  struct Case {
    int forcedStatus;
    std::uint32_t expected;
  };
  // Forced statuses 1 and 2 count as success; 3 and 44 map to 0xD0000004 and 0xD000002D, one above
  // the status; 45 maps to 31.
  for (const Case c : {Case{1, 0u}, Case{2, 0u}, Case{3, 0xD0000004u}, Case{44, 0xD000002Du}, Case{45, 31u}}) {
    h.kernel.faults().forcedStatus = c.forcedStatus;
    EXPECT_EQ(h.read(0, 0, 1, out), c.expected) << c.forcedStatus;
  }
  // -1 turns the forced status off again before the criteria refusal is tested on its own.
  h.kernel.faults().forcedStatus = -1;
  h.kernel.faults().criteriaRefuses = true;
  const int submitted = h.kernel.internalRequests();
  EXPECT_EQ(h.read(0, 0, 1, out), qxio::kDiskStatusBase);
  // A refused criteria check gives kDiskStatusBase without submitting any request.
  EXPECT_EQ(h.kernel.internalRequests(), submitted);
  h.kernel.faults().criteriaRefuses = false;
  h.kernel.faults().refusePacket = true;
  EXPECT_EQ(h.read(0, 0, 1, out), qxio::kNotEnoughMemory);
  EXPECT_EQ(h.kernel.livePackets(), 0);
  EXPECT_FALSE(h.kernel.mutexHeld());
}

// Each fault makes read setup fail with kNotEnoughMemory and must leave no packet behind. A fresh
// harness per case keeps one fault from affecting the next.
TEST(QxioDriver, ReadSetupFailuresGiveNotEnoughMemory) {
  struct Case {
    const char* what;
    SimFaults faults;
  };
  SimFaults pages, mutex, hugeExpansion;
  pages.refusePages = true;
  mutex.refuseMutex = true;
  // An expansion length of 0xFFF0 leaves the packet no room for the driver's own block, which
  // counts as a memory failure.
  hugeExpansion.expansionLength = 0xFFF0;
  for (const Case& c : {Case{"pages", pages}, Case{"mutex", mutex}, Case{"expansion", hugeExpansion}}) {
    DriverHarness h({patternedDisk(8, 0)}, c.faults);
    std::uint32_t n = 0;
    ASSERT_EQ(h.count(n), 0u);
    std::vector<std::uint8_t> out(512);
    EXPECT_EQ(h.read(0, 0, 1, out), qxio::kNotEnoughMemory) << c.what;
    EXPECT_EQ(h.kernel.livePackets(), 0) << c.what;
  }
  // A wider scatter/gather level count moves the buffer block; the read still lands.
  SimFaults levels;
  // Three scatter/gather levels with a 0x7C expansion shift where the buffer block sits, and the
  // two-sector read must still return sectors 2 and 3.
  levels.sgdLevels = 3;
  levels.expansionLength = 0x7C;
  DriverHarness h({patternedDisk(8, 5)}, levels);
  std::uint32_t n = 0;
  ASSERT_EQ(h.count(n), 0u);
  std::vector<std::uint8_t> out(1024);
  ASSERT_EQ(h.read(0, 2, 2, out), 0u);
  EXPECT_EQ(out, sectorsOf(h.kernel.disks()[0], 2, 2));
}

// Output layout as checked: bytes per sector at 0, heads at 4, cylinders at 8, sectors per track
// at 12, a 64-bit total at 16 and the answer kind at 24. Extended sizes 26, 30 and 66 give kinds 1
// to 3, and 74 gives 255. With no extended request, or a BIOS that answers only the classic query,
// the kind is 0.
TEST(QxioDriver, GeometryFromTheBiosByAnswerKind) {
  struct Case {
    BiosAnswer bios;
    std::uint16_t extendedSize;
    std::uint32_t useExtended;
    std::uint32_t kind;
  };
  const Case cases[] = {
      {BiosAnswer::Extended, 26, 1, 1}, {BiosAnswer::Extended, 30, 1, 2}, {BiosAnswer::Extended, 66, 1, 3},
      {BiosAnswer::Extended, 74, 1, 255}, {BiosAnswer::Extended, 30, 0, 0}, {BiosAnswer::Classic, 30, 1, 0},
  };
  for (const Case& c : cases) {
    SimDisk disk = patternedDisk(8, 0);
    disk.bios = c.bios;
    disk.extendedSize = c.extendedSize;
    disk.biosHeads = 255;
    disk.biosCylinders = 1100;
    disk.biosSectorsPerTrack = 63;
    // 255 × 1100 × 63 = 17,671,500, so the extended total matches the BIOS geometry.
    disk.biosTotal = 17'671'500;
    DriverHarness h({disk});
    std::vector<std::uint8_t> a;
    ASSERT_EQ(h.geometry(0x80, c.useExtended, a), 0u) << c.extendedSize;
    EXPECT_EQ(le32(&a[24]), c.kind) << c.extendedSize << " " << c.useExtended;
    EXPECT_EQ(le32(&a[0]), 512u);
    EXPECT_EQ(le32(&a[4]), 255u);
    EXPECT_EQ(le32(&a[12]), 63u);
    if (c.kind == 0) {
      EXPECT_EQ(h.kernel.lastInt13().ah(), 0x08);
      // The classic total is 1024 × 255 × 63 = 16,450,560, below the extended total of 17,671,500.
      EXPECT_EQ(le32(&a[8]), 1024u);  // the classic answer holds 10 bits of cylinders
      EXPECT_EQ(le64(&a[16]), 1024ull * 255 * 63);
    } else {
      EXPECT_EQ(h.kernel.lastInt13().ah(), 0x48);
      EXPECT_EQ(le32(&a[8]), 1100u);
      EXPECT_EQ(le64(&a[16]), 17'671'500u);
    }
    EXPECT_EQ(h.kernel.liveV86Buffers(), 0);
  }
}

// Covers drive numbers below 0x80, a drive with no BIOS answer, a drive the BIOS does not know,
// the mapping of BIOS error codes, and falling back to the classic query when no V86 buffer is
// left.
TEST(QxioDriver, GeometryFailures) {
  SimDisk none = patternedDisk(8, 0);
  none.bios = BiosAnswer::None;
  none.unit = 0x81;
  DriverHarness h({patternedDisk(8, 0), none});
  std::vector<std::uint8_t> a;
  // Drive numbers 0x00 and 0x7F are below 0x80 and are rejected before any BIOS call.
  EXPECT_EQ(h.geometry(0x00, 1, a), qxio::kInvalidParameter);
  EXPECT_EQ(h.geometry(0x7F, 1, a), qxio::kInvalidParameter);
  EXPECT_EQ(h.geometry(0x81, 1, a), 0xD0000002u);  // no BIOS answer: AH 01h
  // The BIOS knows one drive; a drive number beyond it answers function 08h without error.
  h.kernel.disks()[1].bios = BiosAnswer::Classic;
  h.kernel.disks()[1].unit = 0x82;
  h.kernel.disks()[0].bios = BiosAnswer::None;
  EXPECT_EQ(h.geometry(0x82, 0, a), 0xD0000032u);
  // These results fit 0xD0000000 plus the BIOS code plus one: 204 gives 0xCD. Code 205 instead
  // falls back to kGeneralFailure.
  EXPECT_EQ(driver::biosErrorResult(204), 0xD00000CDu);
  EXPECT_EQ(driver::biosErrorResult(205), qxio::kGeneralFailure);

  // Without a V86 buffer the extended query fails and the classic one answers.
  SimFaults noBuffers;
  noBuffers.v86BuffersLeft = 0;
  DriverHarness starved({patternedDisk(8, 0)}, noBuffers);
  ASSERT_EQ(starved.geometry(0x80, 1, a), 0u);
  EXPECT_EQ(le32(&a[24]), 0u);
}

// Request layout as built below: a 64-bit start at 0, the count at 8, the drive byte at 12, then
// bytes per sector, sectors per track, heads, cylinders and the extended flag as 32-bit values
// from 16. The CHS geometry addresses 30 × 4 × 17 = 2040 sectors.
TEST(QxioDriver, BiosReadsByAddressPacketAndByCylinderHeadSector) {
  SimDisk disk = patternedDisk(2000, 6);
  disk.biosHeads = 4;
  disk.biosSectorsPerTrack = 17;
  disk.biosCylinders = 30;
  disk.badSectors[1500] = 0x10;
  DriverHarness h({disk});
  auto request = [](std::uint64_t start, std::uint32_t count, std::uint32_t drive, std::uint32_t useExtended) {
    std::vector<std::uint8_t> in(36);
    putLe64(in.data(), start);
    putLe32(in.data() + 8, count);
    in[12] = static_cast<std::uint8_t>(drive);
    putLe32(in.data() + 16, 512);
    putLe32(in.data() + 20, 17);
    putLe32(in.data() + 24, 4);
    putLe32(in.data() + 28, 30);
    putLe32(in.data() + 32, useExtended);
    return in;
  };
  // Both the address-packet path (1) and the cylinder/head/sector path (0) must give the same data
  // and the same errors.
  for (const std::uint32_t useExtended : {1u, 0u}) {
    std::vector<std::uint8_t> out(3 * 512);
    ASSERT_EQ(h.call(qxio::kBiosRead, request(1000, 3, 0x80, useExtended), out), 0u) << useExtended;
    EXPECT_EQ(out, sectorsOf(h.kernel.disks()[0], 1000, 3));
    // Sectors 1499 and 1500 include bad sector 1500.
    EXPECT_EQ(h.call(qxio::kBiosRead, request(1499, 2, 0x80, useExtended), out), 0xD0000011u);
    // Four sectors do not fit the three-sector output buffer, which gives kInvalidParameter and
    // not a buffer-size result.
    EXPECT_EQ(h.call(qxio::kBiosRead, request(0, 4, 0x80, useExtended), out), qxio::kInvalidParameter);
    EXPECT_EQ(h.call(qxio::kBiosRead, request(0, 1, 0x00, useExtended), out), qxio::kInvalidParameter);
  }
  std::vector<std::uint8_t> out(512);
  EXPECT_EQ(h.call(qxio::kBiosRead, request(0, 0, 0x80, 0), out), qxio::kInvalidParameter);
  // Sector 2040 is the first one past the CHS range, so it cannot be addressed in
  // cylinder/head/sector form.
  EXPECT_EQ(h.call(qxio::kBiosRead, request(30 * 4 * 17, 1, 0x80, 0), out), qxio::kInvalidParameter);
  EXPECT_EQ(h.kernel.liveV86Buffers(), 0);
}

}  // namespace
}  // namespace bravik::test
