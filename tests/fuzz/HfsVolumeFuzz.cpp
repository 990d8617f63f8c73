// Feeds arbitrary bytes to the HFS analyser as a volume image: the header open (HFS+, HFSX,
// classic HFS, a wrapper), the extents-overflow index, the volume check, the catalog walk, the
// estimates and reads of the first files listed, and the free-block test.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/HeadlessTreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"
#include "fs/hfs/HfsAnalyzer.h"
#include "io/ImageInfo.h"
#include "tests/support/FaultyDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  if (size > (1u << 20)) return 0;
  test::FaultyDisk disk;
  disk.bytes.assign(data, data + size);
  disk.isBlockDevice = false;
  test::FaultyDeviceScope scope("fuzz-hfs.img", disk);
  auto info = makeRef<ImageInfo>("fuzz-hfs.img", "fuzz");
  Ref<SectorSource> source = info->CreateSource();
  if (!source || !source->Open(true)) return 0;
  HfsAnalyzer analyser;
  if (!analyser.open(source, true, nullptr)) return 0;
  analyser.checkVolume();
  analyser.totalSectors();

  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock(false);
  std::atomic<TreeItem> current{0};
  AnalysisContext context(folders, tree, lock);
  context.currentItem = &current;
  analyser.analyse(context);

  std::uint8_t buffer[4096];
  int reads = 0;
  for (std::uint32_t id = 1; id < 64 && reads < 16; ++id) {
    Ref<FolderItem> folder = folders.find(id);
    if (!folder) continue;
    for (const FileItem& file : folder->files()) {
      if (++reads > 16) break;
      analyser.chance(file.location, file.size, nullptr);
      if (auto reader = analyser.openStream(file.location, file.size, {}, nullptr))
        reader->read(0, sizeof buffer, buffer);
    }
  }
  for (std::uint32_t block = 0; block < 64; ++block) analyser.blockFree(block);
  return 0;
}
