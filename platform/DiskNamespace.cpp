/*
 * Builds the disk numbering: whole disks found under sysfs in kernel order by family and name,
 * then image files attached process-wide, or on Windows 9x the QXIO driver's records. A number is
 * an index into a list rebuilt on every lookup, so numbers follow the machine's current disks, and
 * the images' numbers shift when a disk comes or goes. Attached images live in one static list
 * guarded by a mutex.
 */
#include "platform/DiskNamespace.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "platform/OsVersion.h"
#include "platform/QxioClient.h"

namespace bravik::platform {

namespace {

// Guards attachedImages; every read or change of the list takes it.
std::mutex imagesLock;
std::vector<std::string>& attachedImages() {
  static std::vector<std::string> images;
  return images;
}

std::string trimmed(const std::string& text) {
  // Also strips NUL bytes, so NUL padding of fixed-width fields goes too.
  const auto first = text.find_first_not_of(std::string(" \t\r\n\0", 5));
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(std::string(" \t\r\n\0", 5));
  return text.substr(first, last - first + 1);
}

// Only the first line is read; a missing file gives an empty string.
std::string readTrimmed(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Orders names with their digit runs compared as numbers, so sdb comes before sdaa and
// nvme0n2 before nvme0n10.
bool naturalLess(const std::string& a, const std::string& b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const bool da = std::isdigit(static_cast<unsigned char>(a[i]));
    const bool db = std::isdigit(static_cast<unsigned char>(b[j]));
    if (da && db) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
      while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
      const std::string na = a.substr(i, ei - i), nb = b.substr(j, ej - j);
      // A longer digit run is the larger number: "2" against "10" has 1 digit against 2, so n2
      // sorts first; runs of equal length compare as text.
      if (na.size() != nb.size()) return na.size() < nb.size();
      if (na != nb) return na < nb;
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // When one name is used up, the one with less left sorts first, so "sda" precedes "sda1".
  return a.size() - i < b.size() - j;
}

const char* const kPrefixes[] = {"sd", "nvme", "vd", "xvd", "mmcblk", "hd", "loop"};

std::string familyOf(const std::string& name) {
  for (const char* prefix : kPrefixes)
    if (name.rfind(prefix, 0) == 0) return prefix;
  return {};
}

bool allLetters(const std::string& text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isalpha(c) != 0; });
}

// Disk order: by family, then as the kernel numbers them: lettered names by length first
// (sdz before sdaa), numbered names by their numbers.
bool diskNameLess(const std::string& a, const std::string& b) {
  const std::string fa = familyOf(a), fb = familyOf(b);
  // Families compare as text: "hd" before "loop" before "mmcblk" and so on.
  if (fa != fb) return fa < fb;
  const std::string ra = a.substr(fa.size()), rb = b.substr(fb.size());
  // Mixed or numbered remainders, such as "0n1", fall through to naturalLess.
  if (allLetters(ra) && allLetters(rb) && ra.size() != rb.size()) return ra.size() < rb.size();
  return naturalLess(a, b);
}

}  // namespace

bool isWholeDiskName(const std::string& name) {
  for (const char* prefix : kPrefixes) {
    if (name.rfind(prefix, 0) != 0) continue;
    // Partitions never show up directly under /sys/block, but boot areas of memory cards do.
    return name.find("boot") == std::string::npos && name.find("rpmb") == std::string::npos;
  }
  return false;
}

std::vector<DiskEntry> machineDisks(const std::string& sysBlock, const std::string& devFolder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(sysBlock, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isWholeDiskName(name)) continue;
    // A loop device whose backing_file is empty has nothing attached and is left out.
    if (name.rfind("loop", 0) == 0 && readTrimmed(it->path() / "loop" / "backing_file").empty())
      continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), diskNameLess);
  std::vector<DiskEntry> disks;
  for (const std::string& name : names) {
    const std::filesystem::path device = std::filesystem::path(sysBlock) / name / "device";
    std::string model = readTrimmed(device / "model");
    const std::string vendor = readTrimmed(device / "vendor");
    // An "ATA" vendor is dropped, and a vendor the model already begins with is not repeated;
    // vendor "Acme" with model "Disk 2" gives "Acme Disk 2".
    if (!vendor.empty() && vendor != "ATA" && model.rfind(vendor, 0) != 0)
      model = model.empty() ? vendor : vendor + " " + model;
    disks.push_back({devFolder + "/" + name, model, false});
  }
  return disks;
}

bool findWin9xDisk(std::uint32_t index, DiskEntry& entry) {
  std::vector<QxioDiskEntry> disks;
  bool driverOpenFailed = false;
  ResultCode error = 0;
  // The listing's failure flags are not consulted; an empty listing simply finds no disk.
  qxioListDisks(disks, driverOpenFailed, error);
  for (const QxioDiskEntry& disk : disks) {
    if (disk.index != index) continue;
    const auto* id = reinterpret_cast<const char*>(disk.record.data());
    // Takes 8 bytes at offset 0x57 and 16 bytes at offset 0x5F of the record, each trimmed; the
    // outer trim drops the joining space when either part is empty.
    std::string model = trimmed(std::string(id + 0x57, 8)) + " " + trimmed(std::string(id + 0x5F, 16));
    entry = {"QXIO disk record " + std::to_string(index), trimmed(model), false};
    return true;
  }
  return false;
}

std::vector<DiskEntry> physicalDisks() {
  std::vector<DiskEntry> disks = machineDisks();
  // The machine disks are read before the lock is taken, so sysfs is never scanned while holding
  // it.
  std::lock_guard<std::mutex> hold(imagesLock);
  for (const std::string& image : attachedImages()) disks.push_back({image, {}, true});
  return disks;
}

bool findDisk(std::uint32_t number, DiskEntry& entry) {
  if (isWin9x(currentOsClass().kind)) return findWin9xDisk(number, entry);
  const std::vector<DiskEntry> disks = physicalDisks();
  // Numbers past the machine disks and the images give false.
  if (number >= disks.size()) return false;
  entry = disks[number];
  return true;
}

void attachDiskImage(const std::string& path) {
  std::lock_guard<std::mutex> hold(imagesLock);
  // An image attached again keeps its first number.
  auto& images = attachedImages();
  if (std::find(images.begin(), images.end(), path) == images.end()) images.push_back(path);
}

void detachAllDiskImages() {
  std::lock_guard<std::mutex> hold(imagesLock);
  attachedImages().clear();
}

std::string modelFromInquiry(const std::uint8_t* data, std::size_t length) {
  std::string name;
  // Null data, or 8 bytes or fewer, give an empty name.
  if (!data || length <= 8) return name;
  for (std::size_t i = 8; i < length; ++i) {
    if (data[i] < 0x21 || data[i] > 0x7A) break;
    name.push_back(static_cast<char>(data[i]));
  }
  return name;
}

}  // namespace bravik::platform
