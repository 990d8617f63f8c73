// The disk-head dump: its layout over a disk with two MBR entries, one pointing past the disk.
#include "partitions/DiskHeadDump.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Endian.h"
#include "partitions/DiskInfo.h"
#include "platform/DiskNamespace.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/FaultyDevice.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

TEST(DiskHeadDumpTest, HoldsTheMbrThePartitionsFirstSectorsAndSectors63To149) {
  // A 120-sector image, so the dump's run from sector 63 reaches past the last sector, 119.
  test::DiskImageBuilder image(120);  // sectors 120 to 149 do not exist
  image.entry(0, 0, 0x07, 70).entry(0, 2, 0x06, 5000);
  // Byte 7 of each sector holds that sector's own number, so the byte-for-byte comparisons below
  // can tell sectors apart.
  for (std::uint64_t s = 1; s < 120; ++s) image.sector(s)[7] = static_cast<std::uint8_t>(s);
  test::FaultyDisk disk;
  disk.bytes = image.bytes();
  test::FaultyDeviceScope scope("dump-disk", disk);
  platform::attachDiskImage("dump-disk");
  auto info = makeRef<DiskInfo>(static_cast<std::uint32_t>(platform::physicalDisks().size() - 1), "d");
  Ref<SectorSource> source = info->CreateSource();
  ASSERT_TRUE(source->Open(true));
  test::TempDir dir;
  const auto path = dir / "disk.log";
  ASSERT_EQ(DumpDiskHead(static_cast<DiskSource&>(*source), path.string()), rc::Ok);
  platform::detachAllDiskImages();

  const std::vector<std::uint8_t> dump = test::readFile(path);
  // That is 59 sectors. With the 16-byte header and three 16-byte records, the file is 16 + 59 ×
  // 512 + 48 = 30272 bytes.
  const std::size_t sectors = 1 + 1 + (119 - 63 + 1);  // MBR, sector 70, sectors 63..119
  ASSERT_EQ(dump.size(), 16 + sectors * 512 + 3 * 16);
  const std::uint8_t* p = dump.data();
  EXPECT_EQ(le32(p), 768u);
  EXPECT_EQ(le32(p + 4), 512u);
  EXPECT_EQ(le64(p + 8), 0u);
  EXPECT_EQ(std::memcmp(p + 16, image.sector(0), 512), 0);
  EXPECT_EQ(std::memcmp(p + 16 + 512, image.sector(70), 512), 0);
  // After the MBR and sector 70 come two 16-byte records. The second belongs to the entry at 5000,
  // which lies past the disk's end.
  EXPECT_EQ(le64(p + 16 + 1024), 0x5B5B5B5Bu);
  EXPECT_EQ(le64(p + 16 + 1024 + 16), 0x5A5A5A5Au) << "the entry at 5000 does not read";
  const std::uint8_t* head = p + 16 + 1024 + 32;
  EXPECT_EQ(std::memcmp(head, image.sector(63), 512), 0);
  // Sector 119 sits (119 - 63) × 512 = 28672 bytes into the run that starts at sector 63.
  EXPECT_EQ(std::memcmp(head + (119 - 63) * 512, image.sector(119), 512), 0);
  // A third record follows the last sector that exists.
  EXPECT_EQ(le64(head + (119 - 63 + 1) * 512), 0x58585858u);
}

}  // namespace
}  // namespace bravik
