/*
 * Tests the descriptor archive: saveDescriptor writes a volume, image or partition, and
 * loadDescriptor rebuilds one of the same kind that saves back to identical bytes. Disk
 * descriptors, other versions and truncated records are refused with their own codes, and the
 * loaded reference stays empty. A volume record whose boot-copy length is not a boot sector's
 * loads without a copy.
 */
#include "partitions/DescriptorArchive.h"

#include <gtest/gtest.h>

#include "io/ImageInfo.h"
#include "io/VolumeInfo.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionInfo.h"

namespace bravik {
namespace {

// Serializes one descriptor into a byte vector, and fails the current test if saving does not
// return Ok.
std::vector<std::uint8_t> saved(SourceInfo* descriptor) {
  ArchiveWriter out;
  EXPECT_EQ(saveDescriptor(out, descriptor), rc::Ok);
  return out.take();
}

TEST(DescriptorArchive, VolumesImagesAndPartitionsRoundTrip) {
  auto volume = makeRef<VolumeInfo>('d', "Data (D:)", true, FsFat);
  BootSector copy{};
  copy[0] = 0xEB;
  copy[511] = 0xAA;
  volume->setBootCopy(copy);
  auto image = makeRef<ImageInfo>("/images/disk.img", "disk.img");
  auto partition = makeRef<PartitionInfo>();
  // The copied boot sector goes into the partition too, so its bytes are part of the partition's
  // record.
  partition->Set(512, FsNtfs, 2048, 999, 8, copy.data(), 3, -1);
  partition->setDiskNumber(4);

  for (SourceInfo* original : {static_cast<SourceInfo*>(volume.get()),
                               static_cast<SourceInfo*>(image.get()),
                               static_cast<SourceInfo*>(partition.get())}) {
    const auto bytes = saved(original);
    ArchiveReader in(bytes);
    Ref<SourceInfo> loaded;
    ASSERT_EQ(loadDescriptor(in, loaded), rc::Ok);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Kind(), original->Kind());
    // Saving the loaded descriptor again must give the same bytes, so every field written also
    // survives loading.
    EXPECT_EQ(saved(loaded.get()), bytes) << "kind " << static_cast<int>(original->Kind());
  }
  ArchiveWriter out;
  EXPECT_EQ(saveDescriptor(out, nullptr), rc::NoDescriptor);
}

TEST(DescriptorArchive, RefusesDisksOtherVersionsAndDamagedRecords) {
  auto disk = makeRef<DiskInfo>(1, "disk");
  Ref<SourceInfo> loaded;
  {
    const auto bytes = saved(disk.get());
    ArchiveReader in(bytes);
    // A disk descriptor can be saved, but loading it gives UnknownDescriptorKind and no object.
    EXPECT_EQ(loadDescriptor(in, loaded), rc::UnknownDescriptorKind);
    EXPECT_FALSE(loaded);
  }
  {
    ArchiveWriter out;
    // The record is a version word of 301 followed by a zero word. The hand-built volume below
    // uses 300 and loads.
    out.u32(301);
    out.u32(0);
    ArchiveReader in(out.bytes());
    EXPECT_EQ(loadDescriptor(in, loaded), rc::UnsupportedVersion);
  }
  auto image = makeRef<ImageInfo>("/images/disk.img", "disk.img");
  const auto bytes = saved(image.get());
  // Every cut from zero bytes up to one byte short of the full record gives ArchiveFormat. The
  // loaded reference is expected to be empty after each attempt.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    ArchiveReader in(bytes.data(), cut);
    const ResultCode result = loadDescriptor(in, loaded);
    EXPECT_TRUE(result == rc::ArchiveFormat) << cut;
    EXPECT_FALSE(loaded);
  }
}

// The record is built by hand: version 300, drive letter, display name, a zero word, the
// file-system hint, and then a copy length of 256 instead of a boot sector's length. No copy bytes
// follow, yet the load returns Ok.
TEST(DescriptorArchive, VolumeCopyOfAnotherLengthLoadsWithoutACopy) {
  ArchiveWriter out;
  out.u32(300);
  out.u8('C');
  out.str("System (C:)");
  out.u32(0);
  out.u32(FsNtfs);
  out.u32(256);
  auto volume = makeRef<VolumeInfo>();
  ArchiveReader in(out.bytes());
  EXPECT_EQ(volume->Load(in), rc::Ok);
  EXPECT_FALSE(volume->bootCopy().has_value());
  EXPECT_EQ(volume->DriveLetter(), 'C');
  EXPECT_EQ(volume->FileSystemHint(), static_cast<std::uint32_t>(FsNtfs));
}

}  // namespace
}  // namespace bravik
