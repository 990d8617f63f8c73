#pragma once
// A raw area in memory: the synthetic boot sector at sector 0 and clusters that start with their
// own number (little-endian), so a test can tell which cluster a reader handed over.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Endian.h"
#include "base/HeadlessTreeWindow.h"
#include "fs/AnalysisContext.h"
#include "fs/TreeLock.h"
#include "fs/raw/RawAnalyzer.h"
#include "services/OperationReport.h"
#include "tests/fs/ntfs/MemoryVolume.h"

namespace bravik::test {

// The boot sector the partition search writes for a raw area.
inline std::vector<std::uint8_t> rawBootSector(std::uint16_t bytesPerSector, std::uint8_t sectorsPerCluster,
                                               std::uint64_t totalSectors) {
  std::vector<std::uint8_t> boot(512, 0);
  boot[3] = 'Q';
  boot[4] = 'X';
  boot[5] = 'A';
  boot[6] = 'W';
  putLe16(boot.data() + 11, bytesPerSector);
  boot[13] = sectorsPerCluster;
  putLe64(boot.data() + 40, totalSectors);
  putLe16(boot.data() + 510, 0xAA55);
  return boot;
}

// `clusters` clusters of `sectorsPerCluster` 512-byte sectors, the boot sector in sector 0.
inline Ref<MemoryVolumeInfo> rawVolume(std::uint32_t clusters, std::uint8_t sectorsPerCluster) {
  const std::uint32_t clusterBytes = 512u * sectorsPerCluster;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(clusters) * clusterBytes, 0xEE);
  for (std::uint32_t c = 1; c < clusters; ++c) putLe32(bytes.data() + static_cast<std::size_t>(c) * clusterBytes, c);
  const std::vector<std::uint8_t> boot = rawBootSector(512, sectorsPerCluster, std::uint64_t{clusters} * sectorsPerCluster);
  std::copy(boot.begin(), boot.end(), bytes.begin());
  return makeRef<MemoryVolumeInfo>(std::move(bytes));
}

// An opened analyser with the model a deep analysis fills.
struct RawArea {
  explicit RawArea(Ref<MemoryVolumeInfo> volume) : info(std::move(volume)) {
    opened = analyser.open(info->CreateSource(), true, nullptr);
    context.report = &report;
    context.cancel = &cancel;
  }
  Ref<MemoryVolumeInfo> info;
  RawAnalyzer analyser;
  bool opened = false;
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  OperationReport report;
  std::atomic<bool> cancel{false};
  AnalysisContext context{folders, tree, lock};
};

}  // namespace bravik::test
