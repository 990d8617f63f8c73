#pragma once
// A volume held in memory under an analyser that has what a signature search files into (its
// size, a found-by-type collection, cluster marks), with a source that counts the reads that
// reach it; and the folder model the search fills.
#include <cstdint>
#include <utility>
#include <vector>

#include "base/HeadlessTreeWindow.h"
#include "fs/AnalysisContext.h"
#include "fs/ClusterMarks.h"
#include "fs/FolderMap.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/TreeLock.h"
#include "tests/fs/ntfs/MemoryVolume.h"
#include "tests/support/StubAnalyzer.h"

namespace bravik::test {

class CountingSource final : public SectorSource {
 public:
  explicit CountingSource(Ref<SectorSource> inner) : inner_(std::move(inner)) {}
  bool Open(bool quiet) override { return inner_->Open(quiet); }
  void Close() override { inner_->Close(); }
  std::uint32_t Read(std::uint64_t first, void* buffer, std::size_t bufferSize, ResultCode& error,
                     std::uint32_t count, std::uint32_t sectorShift, bool zeroFill) override {
    ++reads;
    return inner_->Read(first, buffer, bufferSize, error, count, sectorShift, zeroFill);
  }
  SourceInfo* Descriptor() const override { return inner_->Descriptor(); }
  const std::uint8_t* BootCopy() const override { return nullptr; }
  std::uint64_t BlockDeviceNumber() const override { return 0; }

  int reads = 0;

 private:
  Ref<SectorSource> inner_;
};

class ScanAnalyzer final : public StubAnalyzer {
 public:
  explicit ScanAnalyzer(std::uint64_t sectors) : StubAnalyzer(FsRaw), sectors_(sectors) {}
  std::uint64_t totalSectors() override { return sectors_; }
  FoundByTypeCollection* foundByType() override { return &found; }
  ClusterMarks* clusterMarks() override { return &marks; }

  FoundByTypeCollection found;
  ClusterMarks marks;

 private:
  std::uint64_t sectors_;
};

// `bytes` as a volume of 512-byte sectors, `sectorsPerCluster` to a cluster.
struct ScanVolume {
  explicit ScanVolume(std::vector<std::uint8_t> bytes, std::uint32_t sectorsPerCluster = 1)
      : info(makeRef<MemoryVolumeInfo>(std::move(bytes))),
        source(makeRef<CountingSource>(info->CreateSource())),
        analyser(info->bytes.size() / 512) {
    analyser.setGeometry(512, sectorsPerCluster);
    analyser.open(source, true, nullptr);
  }

  Ref<MemoryVolumeInfo> info;
  Ref<CountingSource> source;
  ScanAnalyzer analyser;
  HeadlessTreeWindow tree;
  FolderMap folders;
  TreeLock lock{false};
  AnalysisContext context{folders, tree, lock};
};

// Bytes that differ from sector to sector and within each sector.
inline std::vector<std::uint8_t> patternedVolume(std::uint64_t sectors) {
  std::vector<std::uint8_t> bytes(sectors * 512);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>((i * 7) ^ (i >> 9) ^ (i >> 13));
  return bytes;
}

}  // namespace bravik::test
