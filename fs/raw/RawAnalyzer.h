#pragma once
// The analyser of a raw area: a region of a disk that holds no file system, found by the
// partition search and described by a synthetic boot sector ("QXAW" at offset 3, bytes per
// sector at 11, sectors per cluster at 13, the 64-bit sector count at 40). There is nothing to
// list; its deep analysis is the signature search over every cluster of the area, and what it
// finds is all it holds.
#include <cstdint>
#include <memory>
#include <string>

#include "fs/ClusterMarks.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/FsAnalyzer.h"

namespace bravik {

class RawAnalyzer final : public FsAnalyzer {
 public:
  static constexpr std::int32_t kStateVersion = 302;

  // Reads the synthetic boot sector (the source's replacement first, else sector 0); false when
  // it cannot be read or gives a zero geometry.
  bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) override;
  ResultCode analyse(AnalysisContext&) override { return rc::Ok; }
  // The whole-area signature search (RawVolumeSearch.cpp).
  ResultCode deepAnalyse(bool continuation, AnalysisContext& context) override;
  // Only found-by-type files (SectorRuns locations) have content here.
  bool recoverFile(const DataLocation& location, std::uint64_t size, const std::string& outputPath,
                   bool withStreams, RecoveryControl* job, OperationReport* report) override;
  std::uint32_t checkVolume() override { return 0; }
  std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t size,
                                         const std::string& streamName,
                                         OperationReport* report) override;
  // ChanceFair for found files (and placeholders), ChanceNone for anything else.
  std::int32_t chance(const DataLocation& location, std::uint64_t size,
                      OperationReport* report) override;
  std::uint64_t totalSectors() override { return totalSectors_; }
  bool canDeepAnalyse() const override { return true; }
  bool dumpRecord(const DataLocation&, const std::string&) override { return true; }
  // int32 302, int32 4, the cluster marks, the found-by-type collection.
  ResultCode saveState(ArchiveWriter& out) override;
  ResultCode loadState(ArchiveReader& in, AnalysisContext& context) override;
  std::uint32_t kind() const override { return FsRaw; }
  std::uint32_t bootSectorIndex() const override { return 0; }

  // Keyed by cluster number: the clusters where the search found a file.
  ClusterMarks* clusterMarks() override { return &marks_; }
  FoundByTypeCollection* foundByType() override { return &foundByType_; }

 private:
  std::uint64_t totalSectors_ = 0;
  ClusterMarks marks_;
  FoundByTypeCollection foundByType_;
};

}  // namespace bravik
