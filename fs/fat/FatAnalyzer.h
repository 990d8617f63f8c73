#pragma once
// The analyser of FAT12, FAT16 and FAT32 volumes. It lists existing and deleted files and
// folders from the directory tree, then scans every data cluster nobody claimed for clusters
// that hold directory entries (folders whose parent entry is gone: "$$folder_<cluster>"). Files
// are recovered by following their cluster chain, or, for a deleted file whose chain was
// cleared, by taking the free clusters that follow its first cluster. On FAT32, where deleting
// a file may clear the high 16 bits of its first cluster, the file-type signatures pick the
// most likely high word.
//
// Locations of listed entries: kind 0 with the first cluster from the directory entry, kind 1
// once the high-word search chose the first cluster; lost folders have no location.
#include <cstdint>
#include <memory>
#include <string>

#include "fs/ClusterMarks.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/FsAnalyzer.h"
#include "fs/fat/ClusterQueue.h"
#include "fs/fat/FatGeometry.h"
#include "fs/fat/FatTable.h"

namespace bravik {

class FatDirectoryWalk;

class FatAnalyzer final : public FsAnalyzer {
 public:
  static constexpr std::int32_t kStateVersion = 300;
  // The root folder's id; the entry counter numbers the other folders and files after it.
  static constexpr std::uint32_t kRootFolderId = 1;

  FatAnalyzer() = default;

  bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) override;
  ResultCode analyse(AnalysisContext& context) override;
  ResultCode deepAnalyse(bool continuation, AnalysisContext& context) override;
  bool recoverFile(const DataLocation& location, std::uint64_t size, const std::string& outputPath,
                   bool withStreams, RecoveryControl* job, OperationReport* report) override;
  std::uint32_t checkVolume() override;
  // FAT has no named streams: `streamName` is taken as the file's name, which the high-word
  // search uses to pick the file types to try.
  std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t size,
                                         const std::string& streamName,
                                         OperationReport* report) override;
  std::int32_t chance(const DataLocation& location, std::uint64_t size,
                      OperationReport* report) override;
  std::uint64_t totalSectors() override;
  bool canDeepAnalyse() const override { return true; }
  bool dumpRecord(const DataLocation&, const std::string&) override { return true; }
  ResultCode saveState(ArchiveWriter& out) override;
  ResultCode loadState(ArchiveReader& in, AnalysisContext& context) override;
  std::uint32_t kind() const override { return 1; }
  std::uint32_t bootSectorIndex() const override { return 0; }
  std::int32_t variant() const override { return static_cast<std::int32_t>(geometry_.fatBits); }
  FoundByTypeCollection* foundByType() override { return &foundByType_; }
  // Keyed by the first sector of a cluster, not by the cluster number.
  ClusterMarks* clusterMarks() override { return &marks_; }

  const FatGeometry& geometry() const { return geometry_; }
  // The bUseFileType setting: whether the high-word search may run (on by default).
  // bUseFileType.

  // The location whose data a read or recovery follows: a FAT32 kind-0 location of a cluster
  // number that fits in 16 bits gets its high word from the file-type signatures of `name`'s
  // extension (kind 1); any other location comes back unchanged.
  DataLocation resolveHighWord(const DataLocation& location, std::uint64_t size,
                               const std::string& name);
  // Copies bytes [offset, offset + count) of the data that starts at the first cluster of a
  // resolved location (cut to `size`); returns the bytes delivered.
  std::uint32_t readData(std::uint32_t firstCluster, std::uint64_t size, std::uint64_t offset,
                         std::uint32_t count, std::uint8_t* buffer);

 private:
  ResultCode scanLostFolders(AnalysisContext& context, FatDirectoryWalk& walk);
  bool readCluster(std::uint32_t cluster, std::uint8_t* buffer);

  FatGeometry geometry_;
  std::unique_ptr<FatTable> table_;
  std::uint32_t entryCounter_ = 1;
  ClusterMarks marks_;  // first sectors of directory clusters, of existing files and of found ones
  FoundByTypeCollection foundByType_;
  TreeItem rootItem_ = 0;
  ClusterQueue typedClusters_;
  std::uint32_t lastScanned_ = 0;  // the first cluster the lost-folder scan did not reach
};

}  // namespace bravik
