#pragma once
// The physical-disk namespace: disk number N names the N-th whole disk of the machine (block
// devices under /sys/block that are disks, sorted by name; loop devices only while they have a
// backing file), followed by the disk image files the user attached as disks, in attach order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bravik::platform {

struct DiskEntry {
  std::string devicePath;  // /dev/sda, or the image file's path
  std::string model;       // vendor and model from sysfs; empty for images or when unknown
  bool attachedImage = false;
};

// Lists the disks in number order.
std::vector<DiskEntry> physicalDisks();
// The entry for disk `number`, or false. On Windows 9x the number is the QXIO driver's record
// index, and only hard disks are disks.
bool findDisk(std::uint32_t number, DiskEntry& entry);
bool findWin9xDisk(std::uint32_t index, DiskEntry& entry);

// Makes `path` the next physical disk after the machine's own (and the images attached
// before). Process-wide.
void attachDiskImage(const std::string& path);
void detachAllDiskImages();

// Whether a /sys/block entry name is a whole disk the namespace lists (loop devices are decided
// by their backing file, which the caller checks).
bool isWholeDiskName(const std::string& sysName);

// Model name from SCSI inquiry data: from byte 8 (the vendor identification) the bytes between
// 0x21 and 0x7A, at most `length` - 8 of them; the first other byte ends the name.
std::string modelFromInquiry(const std::uint8_t* data, std::size_t length);

// Lists the disks under a sysfs block folder (a parameter so tests can use a fake tree).
std::vector<DiskEntry> machineDisks(const std::string& sysBlock = "/sys/block",
                                    const std::string& devFolder = "/dev");

}  // namespace bravik::platform
