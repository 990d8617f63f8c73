/*
 * Checks the platform layer against fixed cases: errno values turned into Windows-style result
 * codes with message text, version records sorted into a platform kind and level, whole disks
 * listed from a sysfs-like tree built in a temporary folder, models cut from inquiry data, drive
 * letters given to volumes, and image files opened as read-only devices. The disk list also holds
 * images attached at run time, and that list lives across calls, so the test that attaches images
 * detaches them before it ends. Most inputs come from files and values each test makes itself; the
 * current OS class and the physical disk count come from the running machine.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "platform/DiskNamespace.h"
#include "platform/ErrorMapping.h"
#include "platform/OsVersion.h"
#include "platform/ReadOnlyDevice.h"
#include "platform/VolumeNamespace.h"
#include "tests/support/Fixtures.h"

namespace bravik::platform {
namespace {

TEST(ErrorMapping, TheNumbersTheSystemTestsForComeFromTheirErrnoValues) {
  struct Case {
    int posix;
    ResultCode windows;
  } cases[] = {{0, 0},       {EACCES, 5},  {EPERM, 5},  {EIO, 23},  {ENOMEM, 8},
               {ENOSPC, 112}, {ENOENT, 2}, {EINVAL, 87}, {ETIMEDOUT, 31}};
  // Each errno value gives one code; EACCES and EPERM share 5, and 0 stays 0.
  for (const auto& c : cases) EXPECT_EQ(windowsErrorFromErrno(c.posix), c.windows) << c.posix;
  // Every code gets some text, 9999 included, which no case above produces.
  for (ResultCode code : {5u, 8u, 14u, 23u, 39u, 112u, 9999u})
    EXPECT_FALSE(systemErrorText(code).empty()) << code;
}

TEST(OsVersion, VersionsAreClassifiedIntoPlatformAndLevel) {
  struct Case {
    std::optional<VersionInfo> version;
    PlatformKind kind;
    OsLevel level;
  } cases[] = {
      {VersionInfo{1, 4, 0, 950}, PlatformKind::Win95Base, 0},
      {VersionInfo{1, 4, 0, 1111}, PlatformKind::Win9xExtended, 1},
      {VersionInfo{1, 4, 10, 1998}, PlatformKind::Win9xExtended, 1},
      {VersionInfo{1, 4, 0, 0x10000 + 950}, PlatformKind::Win95Base, 0},
      {VersionInfo{2, 4, 0, 1381}, PlatformKind::NtFamily, 2},
      {VersionInfo{2, 5, 0, 2195}, PlatformKind::NtFamily, 3},
      {VersionInfo{2, 6, 0, 6000}, PlatformKind::NtFamily, 3},
      {VersionInfo{2, 5, 1, 2600}, PlatformKind::NtFamily, 4},
      {VersionInfo{3, 5, 1, 0}, PlatformKind::Unsupported, 5},
      {std::nullopt, PlatformKind::Unsupported, 5},
  };
  // The record with 0x10000 + 950 in its fourth field is expected to classify like the one with
  // 950.
  for (const auto& c : cases) {
    const OsClass os = classifyVersion(c.version);
    EXPECT_EQ(os.kind, c.kind);
    EXPECT_EQ(os.level, c.level);
  }
  // On the machine running the test the current class is expected to be the NT family.
  EXPECT_EQ(currentOsClass().kind, PlatformKind::NtFamily);
}

TEST(DiskNamespace, WholeDisksAreListedInNameOrderWithLoopsOnlyWhenBacked) {
  test::TempDir sys;
  auto make = [&](const std::string& name, const std::string& model = "",
                  const std::string& vendor = "") {
    std::filesystem::create_directories(sys / name / "device");
    if (!model.empty()) std::ofstream(sys / name / "device" / "model") << model << "\n";
    if (!vendor.empty()) std::ofstream(sys / name / "device" / "vendor") << vendor << "\n";
  };
  // The model and vendor files carry padding spaces and newlines; the expected models show them
  // trimmed, the vendor put first, and the vendor ATA left out.
  make("sdb", "Portable SSD  ", "Samsung ");
  make("sda", "WDC WD10EZEX", "ATA");
  make("sdaa");
  make("nvme0n10");
  make("nvme0n2", "Fast NVMe");
  make("mmcblk0boot0");
  make("ram0");
  make("zram0");
  make("loop0");
  make("loop1");
  // Only loop1 gets a backing_file, and that is what puts it in the list while loop0 stays out.
  std::filesystem::create_directories(sys / "loop1" / "loop");
  std::ofstream(sys / "loop1" / "loop" / "backing_file") << "/images/disk.img\n";

  // The mmc boot area, ram0, zram0 and the unbacked loop0 are all absent from the expected list.
  const auto disks = machineDisks(sys.path().string(), "/dev");
  std::vector<std::string> paths;
  for (const auto& d : disks) paths.push_back(d.devicePath);
  // Digits sort as numbers and shorter names come first: nvme0n2 before nvme0n10, sdb before sdaa.
  const std::vector<std::string> expected = {"/dev/loop1", "/dev/nvme0n2", "/dev/nvme0n10",
                                             "/dev/sda", "/dev/sdb", "/dev/sdaa"};
  EXPECT_EQ(paths, expected);
  EXPECT_EQ(disks[1].model, "Fast NVMe");
  EXPECT_EQ(disks[3].model, "WDC WD10EZEX");
  EXPECT_EQ(disks[4].model, "Samsung Portable SSD");
}

TEST(DiskNamespace, AttachedImagesFollowTheMachinesDisks) {
  // Counted before attaching, so the first image sits at index machine and the second at machine +
  // 1.
  const std::size_t machine = physicalDisks().size();
  attachDiskImage("/images/a.img");
  attachDiskImage("/images/b.img");
  DiskEntry entry;
  ASSERT_TRUE(findDisk(static_cast<std::uint32_t>(machine + 1), entry));
  EXPECT_EQ(entry.devicePath, "/images/b.img");
  EXPECT_TRUE(entry.attachedImage);
  EXPECT_FALSE(findDisk(static_cast<std::uint32_t>(machine + 2), entry));
  // Attachments stay across calls; detaching brings the count back to what was measured before,
  // for the tests that follow.
  detachAllDiskImages();
  EXPECT_EQ(physicalDisks().size(), machine);
}

TEST(DiskNamespace, ModelFromInquiryStopsAtTheFirstByteOutsideThePrintableRange) {
  struct Case {
    std::string data;
    std::size_t length;
    std::string model;
  } cases[] = {
      {std::string(8, '\0') + "SEAGATE ST3500", 22, "SEAGATE"},
      {std::string(8, '\0') + "VENDORIDPRODUCT", 23, "VENDORIDPRODUCT"},
      {std::string(8, '\0') + "VENDORIDPRODUCT", 12, "VEND"},
      {std::string(8, '\0') + "abc{def", 15, "abc"},
      {std::string(8, '\0'), 8, ""},
  };
  // std::min keeps the length inside the string. The model starts at offset 8 and ends at the
  // length or at the first rejected byte: the space ends the first case and '{' the fourth.
  for (const auto& c : cases)
    EXPECT_EQ(modelFromInquiry(reinterpret_cast<const std::uint8_t*>(c.data.data()),
                               std::min(c.length, c.data.size())),
              c.model);
}

TEST(VolumeNamespace, LettersStartAtCAndFloppiesTakeAAndB) {
  std::vector<VolumeEntry> volumes;
  for (const char* path : {"/dev/fd0", "/dev/nvme0n1p1", "/dev/sda1", "/dev/sda2", "/dev/fd1",
                           "/dev/fd2"}) {
    VolumeEntry v;
    v.devicePath = path;
    volumes.push_back(v);
  }
  // Floppies take A and B in their own order and move ahead of the rest, which start at C;
  // /dev/fd2 gets no letter and is dropped, leaving five entries.
  assignLetters(volumes);
  std::string letters;
  for (const auto& v : volumes) letters += v.letter;
  EXPECT_EQ(letters, "ABCDE");
  EXPECT_EQ(volumes[2].devicePath, "/dev/nvme0n1p1");

  std::vector<VolumeEntry> many(30);
  for (std::size_t i = 0; i < many.size(); ++i) many[i].devicePath = "/dev/sd" + std::to_string(i);
  // Only C to Z are left for 30 non-floppy entries, so the list is cut to 24.
  assignLetters(many);
  EXPECT_EQ(many.size(), 24u);
  EXPECT_EQ(many.back().letter, 'Z');
}

TEST(ReadOnlyDevice, OpensFilesReadOnlyAndReportsWhyOpeningFailed) {
  test::TempDir dir;
  test::writeFile(dir / "image", std::vector<std::uint8_t>(1536, 0x42));
  ResultCode error = 0;
  auto device = openReadOnly((dir / "image").string(), error);
  ASSERT_TRUE(device);
  // 1536 bytes are three 512-byte sectors.
  EXPECT_EQ(device->sectorSize(), 512u);
  EXPECT_EQ(device->sizeBytes(), 1536u);
  EXPECT_FALSE(device->isBlockDevice());
  std::vector<std::uint8_t> buffer(1024);
  // A read running past the end returns what is left, 1536 - 1024 = 512 bytes; one starting past
  // the end returns 0.
  EXPECT_EQ(device->readAt(1024, buffer.data(), buffer.size(), error), 512);
  EXPECT_EQ(device->readAt(4096, buffer.data(), buffer.size(), error), 0);

  // A missing path gives 2, the code the mapping above gives ENOENT; a directory gives 5, the code
  // of EACCES and EPERM.
  EXPECT_FALSE(openReadOnly((dir / "missing").string(), error));
  EXPECT_EQ(error, 2u);
  EXPECT_FALSE(openReadOnly(dir.path().string(), error));
  EXPECT_EQ(error, 5u);
}

}  // namespace
}  // namespace bravik::platform
