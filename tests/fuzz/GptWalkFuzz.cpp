// Feeds arbitrary bytes as a whole disk behind a protective MBR to the GUID-table walk and then
// to the lost-partition search. Where the bytes lay out a primary header and entry array, their
// CRC-32s are set right first, so that the entries themselves are explored.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Endian.h"
#include "io/DiskSource.h"
#include "partitions/DiskInfo.h"
#include "partitions/PartitionSearch.h"
#include "partitions/PartitionTableScan.h"
#include "platform/DiskNamespace.h"
#include "tests/support/FaultyDevice.h"

namespace {

using namespace bravik;

std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t size) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), bytes, static_cast<uInt>(size)));
}

// Sets the CRC-32s of the primary header at sector 1 and of its array where both lie inside.
void fixCrcs(std::vector<std::uint8_t>& disk) {
  if (disk.size() < 1024) return;
  std::uint8_t* h = disk.data() + 512;
  const std::uint64_t arrayAt = le64(h + 72) * 512;
  const std::uint64_t arrayBytes = static_cast<std::uint64_t>(le32(h + 80)) * le32(h + 84);
  if (arrayAt < disk.size() && arrayBytes <= disk.size() - arrayAt)
    putLe32(h + 88, crcOf(disk.data() + arrayAt, static_cast<std::size_t>(arrayBytes)));
  const std::uint32_t headerSize = le32(h + 12);
  if (headerSize < 92 || headerSize > 512) return;
  putLe32(h + 16, 0);
  putLe32(h + 16, crcOf(h, headerSize));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  static const std::uint32_t diskNumber = [] {
    platform::attachDiskImage("fuzz-gpt-disk");
    return static_cast<std::uint32_t>(platform::physicalDisks().size() - 1);
  }();
  if (size > (1u << 20)) return 0;

  test::FaultyDisk disk;
  disk.bytes.assign(512, 0);
  disk.bytes.insert(disk.bytes.end(), data, data + size);
  std::uint8_t* mbr = disk.bytes.data();
  mbr[446 + 4] = 0xEE;
  putLe32(mbr + 446 + 8, 1);
  putLe32(mbr + 446 + 12, 0xFFFFFFFFu);
  putLe16(mbr + 510, 0xAA55);
  fixCrcs(disk.bytes);
  test::FaultyDeviceScope scope("fuzz-gpt-disk", disk);

  auto info = makeRef<DiskInfo>(diskNumber, "fuzz");
  Ref<SectorSource> source = info->CreateSource();
  if (!source->Open(true)) return 0;
  TableScanOptions options;
  options.flags = 0xFFFFFFFFu;
  ScanTables(static_cast<DiskSource&>(*source), *info, options);

  auto searched = makeRef<DiskInfo>(diskNumber, "fuzz");
  PartitionSearchRequest request;
  request.last = disk.bytes.size() / 512;
  request.scanFlags = 0x1F;
  SearchState state;
  SearchPartitions(static_cast<DiskSource&>(*source), *searched, request, state);
  for (const auto& p : searched->Found()) p->DisplayName();
  return 0;
}
