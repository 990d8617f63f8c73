// Feeds arbitrary bytes to the partitions-file reader, every disk entry merged into a disk of its
// number, and names the partitions it merged.
#include <cstddef>
#include <cstdint>
#include <map>

#include "partitions/PartitionsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  std::map<std::uint32_t, Ref<DiskInfo>> disks;
  std::uint32_t added = 0;
  decodePartitionsFile(data, size, [&](std::uint32_t number) -> DiskInfo* {
    if (disks.size() >= 64 && !disks.count(number)) return nullptr;
    auto& disk = disks[number];
    if (!disk) disk = makeRef<DiskInfo>(number, "fuzz");
    return disk.get();
  }, added);
  for (auto& [number, disk] : disks) {
    disk->SortFound();
    for (const auto& p : disk->Found()) {
      p->DisplayName();
      p->ConfidenceClass();
    }
  }
  return 0;
}
