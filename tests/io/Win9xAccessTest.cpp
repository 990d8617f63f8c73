// The Windows 9x access paths on a simulated system: lettered volumes through VWIN32, physical
// disks through the QXIO driver, against plain images of the same bytes.
#include <gtest/gtest.h>

#include "base/Endian.h"
#include "base/Prompter.h"
#include "io/DiskDevice.h"
#include "io/DiskSource.h"
#include "io/ImageInfo.h"
#include "io/OpenFailure.h"
#include "io/VolumeInfo.h"
#include "io/VolumeSource.h"
#include "platform/QxioClient.h"
#include "services/ResourceLibrary.h"
#include "tests/support/Fixtures.h"
#include "tests/support/SimulatedWin9x.h"

namespace bravik::test {
namespace {

using driver::sim::BiosAnswer;
using driver::sim::SimDisk;
using platform::PlatformKind;
using Bytes = std::vector<std::uint8_t>;

// Keeps every message-box text it is shown and always answers Ok, so a test can tell whether an
// open failure was reported and read the text.
class RecordingPrompter final : public Prompter {
 public:
  PromptAnswer messageBox(const std::string& text, const std::string&, MessageIcon, MessageButtons) override {
    texts.push_back(text);
    return PromptAnswer::Ok;
  }
  std::vector<std::string> texts;
};

// Makes each byte depend on its offset and its sector: byte i is (i * 31 + i / sectorSize) mod
// 256. With 512-byte sectors, byte 0 is 0 and byte 512 is 1, so a sector read from the wrong place
// does not match.
Bytes patterned(std::uint32_t sectors, std::uint32_t sectorSize = 512) {
  // The count is widened before multiplying, so large sector counts cannot overflow 32 bits.
  Bytes bytes(std::size_t{sectors} * sectorSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + i / sectorSize);
  return bytes;
}

// Wraps the bytes as a disk with no device flags. Tests set the BIOS answer fields themselves when
// they need them.
SimDisk simDisk(Bytes bytes) {
  SimDisk disk;
  disk.bytes = std::move(bytes);
  disk.deviceFlags = 0;  // geometry from the record unless a test asks the BIOS
  return disk;
}

// Reads the first `sectors` sectors in requests of at most `piece` sectors. For example, 650
// sectors in pieces of 300 are read as 300, 300 and 50. Only n * sectorSize bytes of each reply
// are appended. At the first short read it records a failure and returns what it has so far.
Bytes readAll(SectorSource& source, std::uint64_t sectors, std::uint32_t sectorSize, std::uint32_t piece) {
  Bytes all;
  Bytes buffer(std::size_t{piece} * sectorSize);
  // The shift is the log2 of the sector size: 9 for 512 bytes and 11 for anything else, and the
  // tests pass only 512 and 2048.
  const std::uint32_t shift = sectorSize == 512 ? 9 : 11;
  for (std::uint64_t at = 0; at < sectors; at += piece) {
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece, sectors - at));
    ResultCode error = 0;
    // The last argument is false, so an unreadable sector makes the read fail instead of being
    // zero-filled.
    if (source.Read(at, buffer.data(), buffer.size(), error, n, shift, false) != n) {
      ADD_FAILURE() << "read at " << at << " failed: " << std::hex << error;
      return all;
    }
    all.insert(all.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t{n} * sectorSize);
  }
  return all;
}

struct Win9xTest : ::testing::Test {
  // Removes whatever simulated system the test installed.
  void TearDown() override { SimulatedWin9x::uninstall(); }
};

// On each 9x kind, a volume read goes through the VWIN32 device, and the recorded service code and
// registers must match that kind's case values.
TEST_F(Win9xTest, VolumesAreAddressedAsEachVwin32ServiceWants) {
  struct Case {
    PlatformKind kind;
    std::uint32_t code;
    std::uint32_t edx, ecx, eax;
  };
  for (const Case c : {Case{PlatformKind::Win9xExtended, 6, 4, 0xFFFFFFFF, 0x7305},
                       Case{PlatformKind::Win95Base, 2, 0, 0xFFFF, 3}}) {
    std::map<char, SimVolume> volumes;
    volumes['D'].bytes = patterned(64);
    SimulatedWin9x system({}, volumes);
    system.install(c.kind);
    // There are no disks here, only volume D.
    auto source = makeRef<VolumeInfo>('D', "D:", false, 0)->CreateSource();
    ASSERT_TRUE(source->Open(true));
    EXPECT_EQ(system.openedPaths.back(), "\\\\.\\vwin32");
    Bytes buffer(3 * 512);
    ResultCode error = 0;
    ASSERT_EQ(source->Read(7, buffer.data(), buffer.size(), error, 3, 9, false), 3u) << error;
    // Sectors 7 to 9 are bytes 3584 to 5119 of the volume.
    EXPECT_EQ(buffer, Bytes(volumes['D'].bytes.begin() + 7 * 512, volumes['D'].bytes.begin() + 10 * 512));
    EXPECT_EQ(system.vwin32Codes.back(), c.code);
    const auto& r = system.vwin32Registers.back();  // EBX, EDX, ECX, EAX, EDI, ESI, Flags
    EXPECT_EQ(r[1], c.edx);
    EXPECT_EQ(r[2], c.ecx);
    EXPECT_EQ(r[3], c.eax);
    // EDI, ESI and Flags are all expected to be zero.
    EXPECT_EQ(r[4] | r[5] | r[6], 0u);
    // Only the low 32 bits of the sector number travel.
    EXPECT_EQ(source->Read(0x1'0000'0005ull, buffer.data(), 512, error, 1, 9, false), 1u);
    // 0x1'0000'0005 keeps only its low word, 5, so the start sector recorded is 5 and the data is
    // sector 5's.
    EXPECT_EQ(system.vwin32StartSectors.back(), 5u);
    EXPECT_EQ(le32(buffer.data()), le32(volumes['D'].bytes.data() + 5 * 512));
    source->Close();
  }
}

TEST_F(Win9xTest, VolumeReadFailures) {
  std::map<char, SimVolume> volumes;
  volumes['E'].bytes = patterned(64);
  volumes['E'].badSectors = {10};
  for (const PlatformKind kind : {PlatformKind::Win9xExtended, PlatformKind::Win95Base}) {
    SimulatedWin9x system({}, volumes);
    system.install(kind);
    auto source = makeRef<VolumeInfo>('E', "E:", false, 0)->CreateSource();
    // The buffer is filled with 0xAA, so any zeros found later were written by a read.
    Bytes buffer(4 * 512, 0xAA);
    ResultCode error = 0;
    // Reading before Open gives nothing and NotOpen.
    EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
    EXPECT_EQ(error, rc::NotOpen);
    ASSERT_TRUE(source->Open(true));
    // A buffer one byte short of four sectors is refused before any service call.
    EXPECT_EQ(source->Read(0, buffer.data(), buffer.size() - 1, error, 4, 9, false), 0u);
    EXPECT_EQ(error, rc::BufferTooSmall);
    // The carry flag of the disk service is a failure even though the call itself succeeded.
    EXPECT_EQ(source->Read(8, buffer.data(), buffer.size(), error, 4, 9, false), 0u);
    EXPECT_EQ(error, rc::WinDataError);
    // With zero filling, the read counts all 4 sectors and clears the error. The whole four-sector
    // buffer comes back zero, not only sector 10.
    EXPECT_EQ(source->Read(8, buffer.data(), buffer.size(), error, 4, 9, true), 4u);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(buffer, Bytes(buffer.size(), 0));
    // Sectors 62 to 65 run past the 64-sector volume.
    EXPECT_EQ(source->Read(62, buffer.data(), buffer.size(), error, 4, 9, true), 0u);
    EXPECT_EQ(error, 27u);  // sector not found: no zero filling
    // When the device call itself fails, its code (1 here) is returned unchanged, even with zero
    // filling asked for.
    system.failVwin32CallWith = 1;
    EXPECT_EQ(source->Read(0, buffer.data(), buffer.size(), error, 1, 9, true), 0u);
    EXPECT_EQ(error, 1u);
  }
}

// The record gives 2 heads and 8 sectors per track, and the BIOS gives 16, 63 and 4. Device flag 1
// makes the open ask the BIOS. An extended answer, or a classic one, gives the BIOS geometry. No
// answer, or an extended answer whose size field is 74, keeps the record's geometry. Only the
// usable extended answers leave extended use on.
TEST_F(Win9xTest, DiskGeometryFromTheRecordOrTheBios) {
  struct Case {
    const char* what;
    std::uint32_t flags;
    BiosAnswer bios;
    std::uint16_t extendedSize;
    bool biosGeometry;
    std::uint32_t useExtendedAfter;
  };
  const Case cases[] = {
      {"record only", 0, BiosAnswer::Extended, 30, false, 1},
      {"extended answer", 1, BiosAnswer::Extended, 30, true, 1},
      {"classic answer", 1, BiosAnswer::Classic, 30, true, 0},
      {"no answer", 1, BiosAnswer::None, 30, false, 0},
      {"unusable answer", 1, BiosAnswer::Extended, 74, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimDisk disk = simDisk(patterned(16 * 63 * 4));
    disk.deviceFlags = c.flags;
    disk.bios = c.bios;
    disk.extendedSize = c.extendedSize;
    disk.heads = 2;
    disk.sectorsPerTrack = 8;
    disk.biosHeads = 16;
    disk.biosSectorsPerTrack = 63;
    disk.biosCylinders = 4;
    disk.biosTotal = 16 * 63 * 4;
    SimulatedWin9x system({disk}, {});
    system.install(PlatformKind::Win9xExtended);
    DiskDevice device;
    ASSERT_TRUE(device.Open(0, true));
    EXPECT_EQ(device.BytesPerSector(), 512u);
    // The sector count is 16 * 63 * 4 = 4032 whichever geometry wins.
    EXPECT_EQ(device.SectorCount(), 16u * 63 * 4);
    EXPECT_EQ(device.Geometry().tracksPerCylinder, c.biosGeometry ? 16u : 2u);
    EXPECT_EQ(device.Geometry().sectorsPerTrack, c.biosGeometry ? 63u : 8u);
    // With the record's geometry, cylinders are 4032 / (2 * 8) = 252.
    EXPECT_EQ(device.Geometry().cylinders, c.biosGeometry ? 4u : 16u * 63 * 4 / 16);
    EXPECT_EQ(device.Win9xDisk().useExtended(), c.useExtendedAfter);
  }
}

// After a classic BIOS answer, the disk keeps to the classic query: a second open issues INT 13h
// function 08h again.
TEST_F(Win9xTest, ClassicAnswerKeepsLaterOpensToTheClassicQuery) {
  SimDisk disk = simDisk(patterned(1024));
  disk.deviceFlags = 1;
  disk.bios = BiosAnswer::Classic;
  disk.biosCylinders = 1;
  disk.biosHeads = 16;
  disk.biosSectorsPerTrack = 64 - 1;
  SimulatedWin9x system({disk}, {});
  system.install(PlatformKind::Win9xExtended);
  ResultCode error = 0;
  // A handle of its own keeps the driver loaded, so the kernel's last INT 13h can be seen.
  const platform::Win9xHandle keep = platform::qxioOpenDriver(error);
  ASSERT_NE(keep, 0u);
  DiskDevice device;
  ASSERT_TRUE(device.Open(0, true));
  EXPECT_EQ(device.Win9xDisk().useExtended(), 0u);
  // The 1024-sector image is reported as 1 * 16 * 63 = 1008 sectors, the classic total.
  EXPECT_EQ(device.SectorCount(), 16u * 63);  // the classic total
  ASSERT_TRUE(device.Open(0, true));
  EXPECT_EQ(system.kernel()->lastInt13().ah(), 0x08);
  device.Close();
  platform::qxioCloseDriver(keep);
  // A null kernel after the last close shows the driver was unloaded.
  EXPECT_EQ(system.kernel(), nullptr);  // the last handle unloaded it
}

// Checks which LastError each driver-loading failure gives, and that the prompter sees a message
// only when the open is not quiet.
TEST_F(Win9xTest, DiskOpenFailuresAndRecordsBeyondTheCount) {
  // The resources are loaded because the failure message is built from resource texts.
  ASSERT_TRUE(resources().load());
  RecordingPrompter recorder;
  setPrompter(&recorder);
  SimulatedWin9x system({simDisk(patterned(64))}, {});
  system.install(PlatformKind::Win9xExtended);

  DiskDevice beyond;
  // Only record 0 exists, yet record 1 opens. The failure shows up on the first read.
  ASSERT_TRUE(beyond.Open(1, true));  // opens without a record
  Bytes buffer(512);
  ResultCode error = 0;
  EXPECT_EQ(beyond.Read(0, buffer.data(), buffer.size(), error, 1), 0u);
  EXPECT_EQ(error, rc::PositionNotReached);
  beyond.Close();

  system.driverFilePresent = false;
  DiskDevice device;
  // A missing driver file gives LastError 2. The open passed true, and no text reaches the
  // prompter.
  EXPECT_FALSE(device.Open(0, true));
  EXPECT_EQ(device.LastError(), 2u);
  EXPECT_TRUE(recorder.texts.empty());
  // The same failure with false shows exactly one message, and that message carries "Err=2.".
  EXPECT_FALSE(device.Open(0, false));
  ASSERT_EQ(recorder.texts.size(), 1u);
  EXPECT_NE(recorder.texts[0].find("Err=2."), std::string::npos) << recorder.texts[0];
  system.driverFilePresent = true;
  // The driver is opened by its short path.
  EXPECT_EQ(system.openedPaths.back(), "\\\\.\\C:\\PROGRA~1\\BRAVIK\\QXIO.VXD");

  system.shortPathFails = true;
  // When the short path cannot be formed, LastError is 3.
  EXPECT_FALSE(device.Open(0, true));
  EXPECT_EQ(device.LastError(), 3u);
  system.shortPathFails = false;

  driver::sim::SimFaults refused;
  refused.refuseRegistration = true;
  // A system whose driver registration is refused, installed as the base kind, makes the open fail
  // with 31.
  SimulatedWin9x unloadable({simDisk(patterned(64))}, {}, refused);
  unloadable.install(PlatformKind::Win95Base);
  EXPECT_FALSE(device.Open(0, true));
  EXPECT_EQ(device.LastError(), 31u);

  // A translated disk status has its own text; other codes go through ShowResultCode.
  recorder.texts.clear();
  showDriverError(0xD0000011);
  showDriverError(5);
  ASSERT_EQ(recorder.texts.size(), 2u);
  EXPECT_NE(recorder.texts[0].find("D0000011"), std::string::npos) << recorder.texts[0];
  EXPECT_EQ(recorder.texts[1].find("D0000011"), std::string::npos);
  setPrompter(nullptr);
}

// For 512- and 2048-byte sectors, reads in 300-sector pieces match the disk bytes. A driver status
// for sector 650 fails its request even with zero filling, unlike the volume path.
TEST_F(Win9xTest, DiskReadsMatchTheBytesBeyondTheDriversTransferSize) {
  for (const std::uint32_t sectorSize : {512u, 2048u}) {
    SimDisk disk = simDisk(patterned(700, sectorSize));
    disk.bytesPerSector = sectorSize;
    disk.badSectors[650] = 0x10;
    SimulatedWin9x system({disk}, {});
    system.install(PlatformKind::Win9xExtended);
    // DiskSource on disk record 0, with no disk descriptor.
    Ref<SectorSource> source = makeRef<DiskSource>(nullptr, 0);
    ASSERT_TRUE(source->Open(true));
    // 300 sectors of 2048 bytes are ten driver requests.
    EXPECT_EQ(readAll(*source, 600, sectorSize, 300), Bytes(disk.bytes.begin(), disk.bytes.begin() + 600 * sectorSize));
    Bytes buffer(std::size_t{100} * sectorSize);
    ResultCode error = 0;
    // The range 600 to 699 includes bad sector 650. Its status is returned as 0xD0000011 and
    // nothing is counted, even with zero filling.
    EXPECT_EQ(source->Read(600, buffer.data(), buffer.size(), error, 100, 9, true), 0u);
    EXPECT_EQ(error, 0xD0000011u);
    // Sector 700 is one past the last sector of the 700-sector disk.
    EXPECT_EQ(source->Read(700, buffer.data(), buffer.size(), error, 1, 9, false), 0u);
    EXPECT_EQ(error, rc::PositionNotReached);
    source->Close();
  }
}

// The FAT fixture as a lettered volume (on both 9x kinds) and the partitioned fixture as a disk
// read the same bytes as the plain images.
TEST_F(Win9xTest, FixturesReadThroughBothPathsAsThePlainImages) {
  // Both fixtures are unpacked into a temporary directory that lives for the whole test.
  TempDir dir;
  const auto fat = unpackFixture("fat16-files", dir);
  const auto disk = unpackFixture("mbr-primaries", dir);
  ASSERT_FALSE(fat.empty());
  ASSERT_FALSE(disk.empty());
  std::map<char, SimVolume> volumes;
  volumes['D'].bytes = readFile(fat);
  const std::uint64_t volumeSectors = volumes['D'].bytes.size() / 512;
  auto plainVolume = makeRef<ImageInfo>(fat.string(), "fat")->CreateSource();
  ASSERT_TRUE(plainVolume->Open(true));
  // The expected volume bytes are read from the plain image in the same 128-sector pieces used on
  // the simulated volume.
  const Bytes expectedVolume = readAll(*plainVolume, volumeSectors, 512, 128);
  plainVolume->Close();
  SimDisk cdromFirst;
  // A CD-ROM is placed in record 0, so the fixture disk becomes record 1.
  cdromFirst.deviceType = 5;
  for (const PlatformKind kind : {PlatformKind::Win9xExtended, PlatformKind::Win95Base}) {
    SimulatedWin9x system({cdromFirst, simDisk(readFile(disk))}, volumes);
    system.install(kind);
    auto volume = makeRef<VolumeInfo>('D', "D:", false, 0)->CreateSource();
    ASSERT_TRUE(volume->Open(true));
    EXPECT_EQ(readAll(*volume, volumeSectors, 512, 128), expectedVolume);
    volume->Close();
    if (kind != PlatformKind::Win9xExtended) continue;  // the driver path is the same on both

    Ref<SectorSource> whole = makeRef<DiskSource>(nullptr, 1);  // record 1: record 0 is the CD-ROM
    auto plainDisk = makeRef<ImageInfo>(disk.string(), "disk")->CreateSource();
    ASSERT_TRUE(whole->Open(true));
    ASSERT_TRUE(plainDisk->Open(true));
    const std::uint64_t diskSectors = system.disks()[1].bytes.size() / 512;
    // The disk is read both ways in 1280-sector pieces and the results compared.
    EXPECT_EQ(readAll(*whole, diskSectors, 512, 1280), readAll(*plainDisk, diskSectors, 512, 1280));
    whole->Close();
    plainDisk->Close();
  }
}

}  // namespace
}  // namespace bravik::test
