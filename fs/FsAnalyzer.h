#pragma once
// The analyser of one volume: one instance per volume and per use (analysis, recovery, preview,
// partition check each create their own). The base reads sectors through the volume's source
// with an optional read window and the replacement boot sector, and reads and writes the content
// of run-list files; each file system adds the rest. The virtual operations keep the design's
// slot order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/ResultCode.h"
#include "fs/AnalysisContext.h"
#include "fs/AnalysisOptions.h"
#include "fs/DataLocation.h"
#include "fs/FileReader.h"
#include "fs/RecoveryControl.h"
#include "io/Archive.h"
#include "io/SectorSource.h"

namespace bravik {

class OperationReport;

class FsAnalyzer {
 public:
  FsAnalyzer();
  FsAnalyzer(const FsAnalyzer&) = delete;
  FsAnalyzer& operator=(const FsAnalyzer&) = delete;

  // 0. The destructor closes and releases the source.
  virtual ~FsAnalyzer();
  // 1. Takes a reference on the opened source. Subclasses read their boot sector here.
  virtual bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report);
  // 2, 3.
  virtual ResultCode analyse(AnalysisContext& context) = 0;
  virtual ResultCode deepAnalyse(bool continuation, AnalysisContext& context) = 0;
  // 4.
  virtual bool recoverFile(const DataLocation& location, std::uint64_t size,
                           const std::string& outputPath, bool withStreams, RecoveryControl* job,
                           OperationReport* report) = 0;
  // 5. Quality bits (2 to 8) that join a partition's evidence flags.
  virtual std::uint32_t checkVolume() = 0;
  // 6.
  virtual std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t size,
                                                 const std::string& streamName,
                                                 OperationReport* report) = 0;
  // 7.
  virtual std::int32_t chance(const DataLocation& location, std::uint64_t size,
                              OperationReport* report) = 0;
  // 8.
  virtual std::uint64_t totalSectors() = 0;
  // 9. Writes `size` bytes of the sectors in `runs` to a new file at `outputPath`.
  virtual bool writeRunListFile(const std::string& outputPath, std::uint64_t size,
                                const RunList& runs, RecoveryControl* job, OperationReport* report);
  // 10. Copies bytes [offset, offset + count) of the content in `runs` (cut to `size`).
  virtual bool readRunList(std::uint64_t size, const RunList& runs, std::uint64_t offset,
                           std::uint32_t count, void* buffer, std::uint32_t& bytesRead);
  // 11.
  virtual bool canDeepAnalyse() const = 0;
  // 12. Writes a hexadecimal dump of the entry's file-system record to `path`.
  virtual bool dumpRecord(const DataLocation& location, const std::string& path) = 0;
  // 13, 14.
  virtual ResultCode saveState(ArchiveWriter& out) = 0;
  virtual ResultCode loadState(ArchiveReader& in, AnalysisContext& context) = 0;
  // 15.
  virtual std::uint32_t kind() const = 0;
  // 16. The sector the source's replacement boot sector stands for: 0 (HFS family: 2).
  virtual std::uint32_t bootSectorIndex() const = 0;
  // 17. Recycle-bin folders under `folderId`; the base finds none.
  virtual ResultCode scanRecycleBins(AnalysisContext& context, std::uint32_t folderId);

  // The variant of the file system, for the volume's properties: the FAT width (12, 16, 32) for
  // FAT, the HFS variant (2: HFS+) for HFS; 0 when the file system has none or it is unknown.
  virtual std::int32_t variant() const { return 0; }

  // The user's choices for what an analysis does; the front end sets them once the analyser
  // exists, before it is used. Analysers read them through options().
  void setOptions(const AnalysisOptions& options) { options_ = options; }
  const AnalysisOptions& options() const { return options_; }

  // Reads `count` sectors from `first` (see the implementation for the window and the
  // replacement boot sector). Returns the sectors delivered; `error` carries the source's code.
  std::uint32_t ReadSectors(std::uint64_t first, void* buffer, std::size_t bufferSize,
                            ResultCode& error, std::uint32_t count, bool zeroBadSectors,
                            bool raw = false);
  // Reads whole clusters starting at `firstSector`; true only when every sector arrived.
  bool ReadClusters(std::uint64_t firstSector, std::uint32_t clusterCount, void* buffer,
                    std::size_t bufferSize, ResultCode& error, bool zeroBadSectors);
  // Keeps `size` bytes (at most one cluster) that stand for the sectors from `firstSector`, so
  // later reads take them from memory.
  void SetReadWindow(std::uint64_t firstSector, const void* data, std::size_t size);

  void setGeometry(std::uint32_t bytesPerSector, std::uint32_t sectorsPerCluster);
  std::uint32_t bytesPerSector() const { return bytesPerSector_; }
  std::uint32_t sectorsPerCluster() const { return sectorsPerCluster_; }
  std::uint32_t bytesPerCluster() const { return bytesPerCluster_; }
  SectorSource* source() const { return source_.get(); }
  std::uint64_t lastRequestedSector() const { return lastRequested_; }

 protected:
  // The boot sector as the analyser read it (zeroed until then).
  std::uint8_t bootSector_[512] = {};

 private:
  Ref<SectorSource> source_;
  AnalysisOptions options_;
  std::uint32_t bytesPerSector_ = 512;
  std::uint32_t sectorShift_ = 9;
  std::uint32_t bytesPerCluster_ = 4096;
  std::uint32_t clusterShift_ = 12;
  std::uint32_t sectorsPerCluster_ = 8;
  // The read window.
  std::uint64_t windowFirst_ = UINT64_MAX;
  std::size_t windowBytes_ = 0;
  std::vector<std::uint8_t> window_;  // its size is the capacity
  std::uint64_t lastRequested_ = UINT64_MAX;
};

}  // namespace bravik
