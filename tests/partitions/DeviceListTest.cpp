/*
 * Tests DeviceList on a faked platform: volumes come from setVolumesForTests and disks from image
 * files attached through DiskNamespace. Build lists both. Refresh keeps vanished volumes as absent
 * entries and adds new ones. AddImage holds a single image under a shortened name. FillTree lays
 * everything out as tree groups whose items map back to descriptors through DescriptorOf. Resource
 * texts are loaded first, because display names and group titles come from them.
 */
#include "partitions/DeviceList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/HeadlessTreeWindow.h"
#include "services/ResourceLibrary.h"
#include "platform/DiskNamespace.h"
#include "platform/VolumeNamespace.h"
#include "tests/support/DiskImageBuilder.h"
#include "tests/support/Fixtures.h"

namespace bravik {
namespace {

class DeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(resources().load()); }
  // Clears the fake volume list and detaches every image, so one test's devices are not listed in
  // the next.
  void TearDown() override {
    platform::setVolumesForTests(std::nullopt);
    platform::detachAllDiskImages();
  }
  // Builds a 1 GiB volume whose device path is "/dev/fake" plus the letter, which is how that path
  // shows up at the end of the display names below.
  static platform::VolumeEntry volume(char letter, const std::string& type, const std::string& label) {
    platform::VolumeEntry v;
    v.letter = letter;
    v.devicePath = std::string("/dev/fake") + letter;
    v.fsType = type;
    v.label = label;
    v.sizeBytes = 1 << 30;
    return v;
  }
  test::TempDir dir_;
};

TEST_F(DeviceListTest, VolumesShowLabelLetterFileSystemSizeAndDevice) {
  platform::setVolumesForTests(std::vector<platform::VolumeEntry>{
      volume('C', "ntfs", "System"), volume('D', "vfat", ""), volume('E', "zfs_member", "pool")});
  DeviceList devices;
  devices.Build();
  ASSERT_EQ(devices.volumes().size(), 3u);
  // The display name is label, (letter:), file system, size and device path. "ntfs" is shown as
  // NTFS and gives the FsNtfs hint.
  EXPECT_EQ(devices.volumes()[0]->DisplayName(), "System (C:) NTFS, 1.0GB /dev/fakeC");
  EXPECT_EQ(devices.volumes()[0]->FileSystemHint(), static_cast<std::uint32_t>(FsNtfs));
  // An empty label is shown as "No Label", and "vfat" as FAT. "zfs_member" has no family and gives
  // FsUnknown.
  EXPECT_EQ(devices.volumes()[1]->DisplayName(), "No Label (D:) FAT, 1.0GB /dev/fakeD");
  EXPECT_EQ(devices.volumes()[2]->FileSystemHint(), static_cast<std::uint32_t>(FsUnknown));
  // The letter lookup ignores case: 'd' finds D:.
  EXPECT_TRUE(devices.FindVolume('d', true));

  // A volume that goes away stays listed but absent; a new one is added by the refresh.
  platform::setVolumesForTests(std::vector<platform::VolumeEntry>{volume('C', "ntfs", "System"),
                                                                  volume('F', "hfsplus", "Mac")});
  devices.Refresh();
  // C, D and E from the first build stay, and F is added, giving 4 entries. D and E are no longer
  // present.
  EXPECT_EQ(devices.volumes().size(), 4u);
  EXPECT_FALSE(devices.FindVolume('D', true));
  EXPECT_TRUE(devices.FindVolume('D', false));
  EXPECT_EQ(devices.FindVolume('F', true)->FileSystemHint(), static_cast<std::uint32_t>(FsHfs));
}

TEST_F(DeviceListTest, AttachedImagesAreDisksWithEveryTablePartition) {
  platform::setVolumesForTests(std::vector<platform::VolumeEntry>{});
  // A 12000-sector image with an entry of type 0xAF at 100, whose HFS+ header sits two sectors in
  // at 102, and an entry of type 0x07 at 5000 holding an NTFS boot sector.
  test::DiskImageBuilder image(12000);
  image.entry(0, 0, 0xAF, 100).hfsPlusHeader(102, 4096, 500).entry(0, 1, 0x07, 5000).ntfsBoot(5000, 4000);
  const auto path = (dir_ / "mac.img").string();
  image.writeTo(path);
  // Attached images are numbered after the machine's own disks. The valid image is therefore
  // number `machine` and the missing file is `machine + 1`.
  const std::size_t machine = platform::physicalDisks().size();
  platform::attachDiskImage(path);
  platform::attachDiskImage((dir_ / "missing.img").string());
  DeviceList devices;
  devices.Build();
  Ref<DiskInfo> disk = devices.FindDisk(static_cast<std::uint32_t>(machine), true);
  ASSERT_TRUE(disk);
  EXPECT_NE(disk->DisplayName().find(path), std::string::npos);
  // The system never shows an image's partitions as volumes: its table lists every family
  // (a machine disk's lists the HFS family only, the others being lettered volumes).
  std::vector<std::uint32_t> kinds;
  for (const auto& partition : disk->Table()) kinds.push_back(partition->fsKind());
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<std::uint32_t>{FsNtfs, FsHfs}));
  // The missing image still takes a number, but no disk is found for it.
  EXPECT_FALSE(devices.FindDisk(static_cast<std::uint32_t>(machine + 1), false)) << "cannot be opened";
  // Only partitions from a table were added, none from a search.
  EXPECT_FALSE(devices.HasFoundPartitions());
}

TEST_F(DeviceListTest, OneImageAtATimeWithAShortenedName) {
  DeviceList devices;
  devices.AddImage("/first.img");
  // Adding the second image replaces the first, so the list keeps only the most recent one.
  Ref<ImageInfo> second = devices.AddImage("/home/user/images/2026/backup/disk.cdsk");
  ASSERT_EQ(devices.images().size(), 1u);
  EXPECT_EQ(devices.images()[0].get(), second.get());
  EXPECT_EQ(second->DisplayName(), "/home/user/.../disk.cdsk");
  struct Case {
    const char* path;
    const char* shown;
  } cases[] = {
      {"C:\\Documents and Settings\\user\\images\\disk.cdsk", "C:\\Documents and Settings\\...\\disk.cdsk"},
      {"/tmp/a.img", "/tmp/a.img"},
      {"short", "short"},
      {"/images/x/disk.img", "/images/x/disk.img"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortenedImageName(c.path), c.shown) << c.path;
}

}  // namespace
}  // namespace bravik

namespace bravik {
namespace {

TEST_F(DeviceListTest, TheTreeGroupsVolumesDisksAndTheImageAndKeepsTheSelection) {
  platform::VolumeEntry d = DeviceListTest::volume('D', "vfat", "Data");
  platform::VolumeEntry c = DeviceListTest::volume('C', "ntfs", "System");
  platform::setVolumesForTests(std::vector<platform::VolumeEntry>{c, d});
  test::DiskImageBuilder image(12000);
  image.entry(0, 0, 0xAF, 100).hfsPlusHeader(102, 4096, 500);
  const auto path = (dir_ / "mac.img").string();
  image.writeTo(path);
  platform::attachDiskImage(path);
  DeviceList devices;
  devices.Build();
  // The attached image is the last disk. The search hit added to it makes the "found" group appear
  // in the tree.
  Ref<DiskInfo> disk = devices.disks().back();
  PartitionInfo searchHit;
  std::uint8_t boot[512] = {};
  boot[3] = 'N';
  searchHit.Set(512, FsNtfs, 5000, 100, 8, boot, 2, -1);
  disk->AddFound(searchHit, false);
  // The opened image file becomes the fourth group, titled by resource 61266.
  Ref<ImageInfo> opened = devices.AddImage("/images/disk.img");

  HeadlessTreeWindow tree;
  devices.FillTree(tree);
  std::vector<std::string> groups;
  for (TreeItem g = tree.firstChild(kTreeRoot); g != 0; g = tree.nextSibling(g)) groups.push_back(tree.itemText(g));
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_EQ(groups[0], resourceText(61265));
  EXPECT_NE(groups[1].find("Partitions on"), std::string::npos);
  EXPECT_NE(groups[2].find("found"), std::string::npos);
  EXPECT_EQ(groups[3], resourceText(61266));
  // Volume C: is selected when nothing else was.
  EXPECT_EQ(devices.DescriptorOf(tree, tree.selected()), devices.FindVolume('C', true).get());
  // The image item is the first child of the fourth root group.
  const TreeItem imageItem = tree.firstChild(tree.nextSibling(tree.nextSibling(tree.nextSibling(tree.firstChild(kTreeRoot)))));
  EXPECT_EQ(devices.DescriptorOf(tree, imageItem), opened.get());
  int icon = 0, selected = 0;
  tree.itemImages(imageItem, icon, selected);
  // The image item uses icon index 1.
  EXPECT_EQ(icon, 1);
  // A refill keeps the selection; a group item stands for no descriptor.
  tree.select(imageItem);
  devices.FillTree(tree);
  EXPECT_EQ(devices.DescriptorOf(tree, tree.selected()), opened.get());
  EXPECT_EQ(devices.DescriptorOf(tree, tree.firstChild(kTreeRoot)), nullptr);
}

}  // namespace
}  // namespace bravik
