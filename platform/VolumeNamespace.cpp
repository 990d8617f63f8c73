/*
 * Builds the lettered volume list. The names under /sys/class/block are sorted and memory disks
 * are skipped. Each /dev device is probed with libblkid for a file system and its removable flag
 * is read, and assignLetters then letters the survivors. A list set by setVolumesForTests replaces
 * the whole scan, and findVolume runs the scan again on each call.
 */
#include "platform/VolumeNamespace.h"

#include <blkid/blkid.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ReadOnlyDevice.h"

namespace bravik::platform {

namespace {

std::string tagValue(blkid_probe probe, const char* name) {
  const char* value = nullptr;
  size_t length = 0;
  if (blkid_probe_lookup_value(probe, name, &value, &length) != 0 || !value) return {};
  // strnlen stops at the first zero byte within the reported length, so a trailing terminator
  // never enters the string.
  return std::string(value, strnlen(value, length));
}

bool readFlag(const std::filesystem::path& path) {
  std::ifstream in(path);
  int value = 0;
  // A missing or unparsable file gives false.
  return (in >> value) && value != 0;
}

// Probes one device; false when it cannot be read or holds no file system.
bool probeVolume(const std::string& device, VolumeEntry& entry) {
  // Opened as every source is, so that a device this user may not read is asked for.
  ResultCode error = 0;
  const int fd = openReadOnlyDescriptor(device, error);
  if (fd < 0) return false;
  blkid_probe probe = blkid_new_probe();
  // Size 0 asks libblkid for the whole device; on failure the probe and the descriptor are both
  // released.
  if (!probe || blkid_probe_set_device(probe, fd, 0, 0) != 0) {
    if (probe) blkid_free_probe(probe);
    ::close(fd);
    return false;
  }
  blkid_probe_enable_superblocks(probe, 1);
  blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_USAGE);
  bool found = false;
  // Only a clean probe result counts, and only a file-system usage; any other usage is skipped.
  if (blkid_do_safeprobe(probe) == 0 && tagValue(probe, "USAGE") == "filesystem") {
    entry.devicePath = device;
    entry.fsType = tagValue(probe, "TYPE");
    entry.label = tagValue(probe, "LABEL");
    const blkid_loff_t size = blkid_probe_get_size(probe);
    entry.sizeBytes = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    found = true;
  }
  blkid_free_probe(probe);
  ::close(fd);
  return found;
}

std::optional<std::vector<VolumeEntry>>& testVolumes() {
  static std::optional<std::vector<VolumeEntry>> volumes;
  return volumes;
}

}  // namespace

void setVolumesForTests(std::optional<std::vector<VolumeEntry>> volumes) {
  testVolumes() = std::move(volumes);
}

void assignLetters(std::vector<VolumeEntry>& volumes) {
  char floppy = 'A';
  char next = 'C';
  std::vector<VolumeEntry> kept;
  for (VolumeEntry& v : volumes) {
    // Example: sorted names dm-0, fd0, sda1 get C:, A:, D:, and the sort below then lists fd0
    // first. A third floppy, or a disk after Z:, is dropped.
    const bool isFloppy = v.devicePath.rfind("/dev/fd", 0) == 0;
    if (isFloppy && floppy <= 'B') {
      v.letter = floppy++;
    } else if (!isFloppy && next <= 'Z') {
      v.letter = next++;
    } else {
      continue;
    }
    kept.push_back(v);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const VolumeEntry& a, const VolumeEntry& b) { return a.letter < b.letter; });
  volumes = std::move(kept);
}

std::vector<VolumeEntry> letteredVolumes() {
  if (testVolumes()) return *testVolumes();
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it("/sys/class/block", ec), end; !ec && it != end;
       it.increment(ec))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<VolumeEntry> volumes;
  for (const std::string& name : names) {
    if (name.rfind("ram", 0) == 0 || name.rfind("zram", 0) == 0) continue;
    VolumeEntry entry;
    if (!probeVolume("/dev/" + name, entry)) continue;
    // A partition inherits the removable flag of its disk.
    const std::filesystem::path sys = std::filesystem::path("/sys/class/block") / name;
    // The kernel resolves the /sys/class/block symlink before "..", so for a partition this reads
    // its disk's flag.
    entry.removable = readFlag(sys / "removable") || readFlag(sys / ".." / "removable");
    volumes.push_back(entry);
  }
  assignLetters(volumes);
  return volumes;
}

bool findVolume(char letter, VolumeEntry& entry) {
  // Folds the letter so "c" finds C:.
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  for (const VolumeEntry& v : letteredVolumes()) {
    if (v.letter == wanted) {
      entry = v;
      return true;
    }
  }
  return false;
}

}  // namespace bravik::platform
