#pragma once
// The lettered-volume namespace: block devices (partitions or whole disks) that hold a file
// system, found with libblkid, get letters from C: in sorted device order; floppy drives get A:
// and B:.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bravik::platform {

struct VolumeEntry {
  char letter = 0;
  std::string devicePath;
  std::string label;
  std::string fsType;  // libblkid's name: "ntfs", "vfat", "hfsplus", ...
  std::uint64_t sizeBytes = 0;
  bool removable = false;
};

// Lists the lettered volumes in letter order.
std::vector<VolumeEntry> letteredVolumes();
bool findVolume(char letter, VolumeEntry& entry);

// Replaces the machine's volumes by `volumes` (already lettered) for tests; an empty optional
// restores the real enumeration. Set it before the code under test runs.
void setVolumesForTests(std::optional<std::vector<VolumeEntry>> volumes);

// Gives letters to volumes already sorted by device path: floppies (/dev/fd*) A: and B:, the
// others from C: to Z:; volumes beyond Z: are dropped.
void assignLetters(std::vector<VolumeEntry>& volumes);

}  // namespace bravik::platform
