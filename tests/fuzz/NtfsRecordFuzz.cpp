// Feeds arbitrary bytes to the NTFS record loader as a record of the $MFT and as a record found
// on the volume, then to every reader of a loaded record: attribute lookup, sizes, VCN mapping,
// data reads (plain, sparse, compressed), names, the recovery estimate, the record-to-tree rule
// and the recognition of the $MFT's own record. Nothing may crash, hang or read outside the
// record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/HeadlessTreeWindow.h"
#include "fs/TreeLock.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "tests/fs/ntfs/MemoryVolume.h"
#include "tests/fs/ntfs/NtfsVolumeBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  using test::NtfsVolumeBuilder;
  if (size > 4096) return 0;
  std::vector<std::uint8_t> record(data, data + size);
  record.resize(4096, 0);
  NtfsVolumeBuilder volume(512);
  volume.record(20, std::vector<std::uint8_t>(record.begin(), record.begin() + 1024));
  volume.at(300 * NtfsVolumeBuilder::kClusterSize, record);
  // Whatever the record's runs point at holds more of the input.
  volume.at(200 * NtfsVolumeBuilder::kClusterSize, record);
  auto info = makeRef<test::MemoryVolumeInfo>(volume.bytes());
  NtfsAnalyzer analyser;
  if (!analyser.open(info->CreateSource(), true, nullptr)) return 0;
  analyser.buildFreeSpaceMap(6 * NtfsVolumeBuilder::kRecordSize, nullptr);

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock(false);
  AnalysisContext context(folders, tree, lock);
  std::vector<std::uint8_t> buffer(64 * 1024);
  const std::u16string name = u"s";
  for (int byVolume = 0; byVolume < 2; ++byVolume) {
    ntfs::FileRecord r(analyser);
    std::uint64_t next = 0;
    const ResultCode code = byVolume ? r.loadAtVolumeOffset(300 * NtfsVolumeBuilder::kClusterSize, next, nullptr)
                                     : r.loadFromMft(analyser.mftRecord(), 20 * NtfsVolumeBuilder::kRecordSize, next, nullptr);
    if (failed(code)) continue;
    for (std::uint32_t type : {0x10u, 0x20u, 0x30u, 0x80u, 0x90u, 0x100u}) {
      std::uint64_t dataSize = 0, allocated = 0;
      r.sizes(type, nullptr, dataSize, allocated);
      ntfs::VcnMapping mapping;
      r.mapVcn(type, nullptr, 0, mapping);
      r.mapVcn(type, &name, 17, mapping);
      r.readData(type, nullptr, buffer.data(), 0, static_cast<std::uint32_t>(buffer.size()), nullptr);
      r.readData(type, &name, buffer.data(), 4000, 5000, nullptr);
      bool resident = false;
      r.parts(type, nullptr, resident);
    }
    r.firstName();
    r.ownRecordNumber();
    analyser.chance(r.location(), 0, nullptr);
    std::uint32_t id = byVolume ? 0x20000000u | 20 : 20;
    analyser.walk(context).placeRecord(r, id, nullptr, byVolume != 0, byVolume ? 64 : 0);
  }
  recognizeMftRecord(data, size, 512);
  return 0;
}
