// Feeds arbitrary bytes to the partition-table walk as a whole disk (every file-system selection
// flag and raw partitions on) and to the boot-sector recognisers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "io/DiskSource.h"
#include "partitions/BootRecognizers.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionTableScan.h"
#include "platform/DiskNamespace.h"
#include "tests/support/FaultyDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  // The image is attached only once per process, through the static initialiser, and its number is
  // taken as the last index of the disk list for every input.
  static const std::uint32_t diskNumber = [] {
    platform::attachDiskImage("fuzz-disk");
    return static_cast<std::uint32_t>(platform::physicalDisks().size() - 1);
  }();

  // The recognisers get the first sector zero-padded to 512 bytes and the input's count of whole
  // sectors, e.g. 1300 bytes give 2.
  std::uint8_t sector[512] = {};
  std::memcpy(sector, data, size < 512 ? size : 512);
  RecognizedVolume volume;
  IsNtfsBoot(sector, 0, size / 512, volume);
  IsFat1216Boot(sector, 0, size / 512, volume);
  IsFat32Boot(sector, 0, size / 512, volume);
  IsHfsHeader(sector, 0, size / 512, volume);

  test::FaultyDisk disk;
  disk.bytes.assign(data, data + size);
  test::FaultyDeviceScope scope("fuzz-disk", disk);
  auto info = makeRef<DiskInfo>(diskNumber, "fuzz");
  Ref<SectorSource> source = info->CreateSource();
  if (!source->Open(true)) return 0;
  TableScanOptions options;
  // All selection flags are set, so that every file system and raw partitions are tried.
  options.flags = 0xFFFFFFFFu;
  ScanTables(static_cast<DiskSource&>(*source), *info, options);
  // Sorting and naming work through each partition the walk found.
  info->SortFound();
  for (const auto& p : info->Found()) p->DisplayName();
  return 0;
}
