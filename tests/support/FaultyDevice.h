#pragma once
// A device in memory whose chosen sectors fail with a data error, installed in place of the
// platform's opener for one path, so the readers' bad-sector handling can be tested.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/ReadOnlyDevice.h"

namespace bravik::test {

struct FaultyDisk {
  std::vector<std::uint8_t> bytes;
  std::uint32_t sectorSize = 512;
  std::set<std::uint64_t> badSectors;  // in units of sectorSize
  bool isBlockDevice = true;
};

// A medium of `sectors` sectors whose sector i is filled with the byte i + 1, so every sector is
// recognisable.
FaultyDisk patternedDisk(std::uint32_t sectors, std::uint32_t sectorSize = 512);
// True when sector `index` of `buffer` holds nothing but `value`.
bool sectorIs(const std::vector<std::uint8_t>& buffer, std::uint32_t index, std::uint8_t value,
              std::uint32_t sectorSize = 512);

// While alive, opening `path` gives a device over `disk` (which must outlive it); any other path
// fails with access denied. Restores the real opener when destroyed.
class FaultyDeviceScope {
 public:
  FaultyDeviceScope(std::string path, const FaultyDisk& disk);
  ~FaultyDeviceScope();
  FaultyDeviceScope(const FaultyDeviceScope&) = delete;
  FaultyDeviceScope& operator=(const FaultyDeviceScope&) = delete;
};

}  // namespace bravik::test
