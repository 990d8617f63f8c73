#pragma once
// The run the volume fuzz targets share: arbitrary bytes served as an image file, opened by the
// given analyser, checked, analysed, then the estimates and the first reads of at most 16 of
// the files listed. `whileOpen` runs last, with the image still served, for what one file
// system adds.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/HeadlessTreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/FsAnalyzer.h"
#include "fs/TreeLock.h"
#include "io/ImageInfo.h"
#include "tests/support/FaultyDevice.h"

namespace bravik::test {

enum class StreamNames { Passed, Left };

inline void runVolumeAnalyser(FsAnalyzer& analyser, const char* imageName, const std::uint8_t* data,
                              std::size_t size, StreamNames names,
                              const std::function<void()>& whileOpen = {}) {
  if (size > (1u << 20)) return;
  FaultyDisk disk;
  disk.bytes.assign(data, data + size);
  disk.isBlockDevice = false;
  FaultyDeviceScope scope(imageName, disk);
  auto info = makeRef<ImageInfo>(imageName, "fuzz");
  Ref<SectorSource> source = info->CreateSource();
  if (!source || !source->Open(true)) return;
  if (!analyser.open(source, true, nullptr)) return;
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
      const std::string name = names == StreamNames::Passed ? file.name : std::string();
      if (auto reader = analyser.openStream(file.location, file.size, name, nullptr))
        reader->read(0, sizeof buffer, buffer);
    }
  }
  if (whileOpen) whileOpen();
}

}  // namespace bravik::test
