/*
 * Serves reads from a FaultyDisk's bytes in memory and fails any read that touches one of its
 * listed bad sectors. FaultyDeviceScope installs an opener through
 * platform::setDeviceOpenerForTests that hands out such a device for one path only, and its
 * destructor installs an empty one. Both the opener and each device hold the disk by reference, so
 * the disk must outlive the scope and the devices.
 */
#include "tests/support/FaultyDevice.h"

#include <algorithm>
#include <cstring>

namespace bravik::test {

namespace {

class FaultyDevice final : public platform::ReadOnlyDevice {
 public:
  explicit FaultyDevice(const FaultyDisk& disk) : disk_(disk) {}

  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size,
                      ResultCode& error) override {
    error = 0;
    if (size == 0) return 0;
    // The bad-sector test comes first, so a read fails whole if any sector it covers is listed.
    // With 512-byte sectors, offset 1000 and size 100 cover sectors 1 and 2. A listed sector that
    // lies past the disk's bytes is ignored.
    const std::uint64_t firstSector = offset / disk_.sectorSize;
    const std::uint64_t lastSector = (offset + size - 1) / disk_.sectorSize;
    for (std::uint64_t bad : disk_.badSectors) {
      if (bad >= firstSector && bad <= lastSector && bad * disk_.sectorSize < disk_.bytes.size()) {
        error = 23;
        return -1;
      }
    }
    // A read at or past the end gives 0 bytes, and one that runs over is shortened: on a 4096-byte
    // disk, offset 4000 and size 512 give 96.
    if (offset >= disk_.bytes.size()) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, disk_.bytes.size() - offset));
    std::memcpy(buffer, disk_.bytes.data() + offset, n);
    return static_cast<std::int64_t>(n);
  }
  std::uint32_t sectorSize() const override { return disk_.sectorSize; }
  std::uint64_t sizeBytes() const override { return disk_.bytes.size(); }
  bool isBlockDevice() const override { return disk_.isBlockDevice; }

 private:
  const FaultyDisk& disk_;
};

}  // namespace

FaultyDeviceScope::FaultyDeviceScope(std::string path, const FaultyDisk& disk) {
  platform::setDeviceOpenerForTests(
      [path, &disk](const std::string& wanted, ResultCode& error) -> std::unique_ptr<platform::ReadOnlyDevice> {
        // `path` is captured by value; any other name fails with error 5 and no device.
        if (wanted != path) {
          error = 5;
          return nullptr;
        }
        error = 0;
        return std::make_unique<FaultyDevice>(disk);
      });
}

FaultyDeviceScope::~FaultyDeviceScope() { platform::setDeviceOpenerForTests({}); }

FaultyDisk patternedDisk(std::uint32_t sectors, std::uint32_t sectorSize) {
  FaultyDisk disk;
  disk.sectorSize = sectorSize;
  disk.bytes.resize(static_cast<std::size_t>(sectors) * sectorSize);
  // Sector i is filled with i + 1 cut to a byte, so sector 0 holds 0x01 and sector 255 holds 0x00.
  for (std::uint32_t i = 0; i < sectors; ++i)
    std::fill_n(disk.bytes.begin() + static_cast<std::ptrdiff_t>(i) * sectorSize, sectorSize,
                static_cast<std::uint8_t>(i + 1));
  return disk;
}

bool sectorIs(const std::vector<std::uint8_t>& buffer, std::uint32_t index, std::uint8_t value,
              std::uint32_t sectorSize) {
  return std::all_of(buffer.begin() + index * sectorSize, buffer.begin() + (index + 1) * sectorSize,
                     [value](std::uint8_t b) { return b == value; });
}

}  // namespace bravik::test
