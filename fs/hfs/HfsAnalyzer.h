#pragma once
// The analyser of the HFS family: HFS+, HFSX and classic HFS volumes (and an HFS+ volume embedded
// in a classic wrapper). It lists folders and files by reading every leaf node of the catalog
// B-tree in file order: first the nodes the tree's map marks used, then the free ones, whose
// stale records (files and folders the volume no longer holds) are listed as deleted. Files are
// read through their data fork, continued by the extents-overflow file. The deep analysis is the
// signature search over the allocation blocks the volume's bitmap marks free.
//
// Locations: catalog entries have kind 3, the byte offset of their record in the catalog file;
// files found by the signature search have kind 2 (sector runs).
//
// REQUIRES: one thread at a time; every user has its own instance.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fs/ClusterMarks.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/FsAnalyzer.h"
#include "fs/hfs/BTreeFile.h"
#include "fs/hfs/CatalogRecord.h"
#include "fs/hfs/HfsFork.h"
#include "fs/hfs/HfsVolumeHeader.h"
#include "fs/hfs/OverflowIndex.h"

namespace bravik {

class HfsAnalyzer final : public FsAnalyzer {
 public:
  static constexpr std::int32_t kStateVersion = 302;
  // The parent id of the volume's root folder: the root pseudo-folder "." of the tree.
  static constexpr std::uint32_t kRootParentId = 1;
  // Files get ids from here on; folders keep their catalog ids.
  static constexpr std::uint32_t kFirstFileId = 0x10000000;

  HfsAnalyzer();
  ~HfsAnalyzer() override;

  // Reads the volume header (the source's replacement copy, else sector 2), sets up the special
  // files' forks, opens the catalog's header and indexes the extents-overflow file.
  bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) override;
  ResultCode analyse(AnalysisContext& context) override;
  ResultCode deepAnalyse(bool continuation, AnalysisContext& context) override;
  bool recoverFile(const DataLocation& location, std::uint64_t size, const std::string& outputPath,
                   bool withStreams, RecoveryControl* job, OperationReport* report) override;
  // 256 when the header's counts are consistent (see the implementation), else 0.
  std::uint32_t checkVolume() override;
  std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t size,
                                         const std::string& streamName,
                                         OperationReport* report) override;
  // Found files (and placeholders): ChanceFair. A stale catalog record: from the allocation
  // bitmap, as for NTFS (none of its blocks in use: good). Anything else: ChanceNone.
  std::int32_t chance(const DataLocation& location, std::uint64_t size,
                      OperationReport* report) override;
  std::uint64_t totalSectors() override { return header_.totalSectors(); }
  bool canDeepAnalyse() const override { return true; }
  bool dumpRecord(const DataLocation&, const std::string&) override { return true; }
  // int32 302, int32 3, uint32 next file id, the cluster marks, the found-by-type collection.
  ResultCode saveState(ArchiveWriter& out) override;
  ResultCode loadState(ArchiveReader& in, AnalysisContext& context) override;
  std::uint32_t kind() const override { return FsHfs; }
  std::uint32_t bootSectorIndex() const override { return 2; }
  // 1 classic HFS, 2 HFS+ or HFSX.
  std::int32_t variant() const override { return header_.variant; }
  // Keyed by allocation block: the first blocks of existing files and the blocks of found ones.
  ClusterMarks* clusterMarks() override { return &marks_; }
  FoundByTypeCollection* foundByType() override { return &foundByType_; }

  const hfs::VolumeHeader& header() const { return header_; }
  bool isPlus() const { return header_.variant == hfs::Plus; }
  const hfs::OverflowIndex& overflow() const { return overflow_; }
  hfs::Fork* catalogFork() { return catalogFork_.get(); }
  // Whether the allocation bitmap marks `block` free (a block it cannot tell counts as free).
  bool blockFree(std::uint32_t block);
  // Re-reads the catalog record at `offset` of the catalog file; `inUseNode` receives whether
  // its node is in use. False when it cannot be read or is no file or folder record.
  bool loadRecord(std::uint64_t offset, hfs::CatalogRecord& record, bool* inUseNode = nullptr);
  // A reader of a file record's data fork.
  std::unique_ptr<hfs::Fork> dataFork(const hfs::CatalogRecord& record);

 private:
  // The file record at a kind-3 location, with its data fork; null when there is none.
  std::unique_ptr<hfs::Fork> forkAt(const DataLocation& location, OperationReport* report);

  hfs::VolumeHeader header_;
  std::unique_ptr<hfs::Fork> catalogFork_;
  std::unique_ptr<hfs::Fork> extentsFork_;
  std::unique_ptr<hfs::Fork> allocationFork_;
  // The catalog as open() found it, for re-reading records; the analysis opens it afresh.
  std::unique_ptr<hfs::BTreeFile> catalog_;
  hfs::OverflowIndex overflow_;
  std::uint32_t nextFileId_ = kFirstFileId;
  ClusterMarks marks_;
  FoundByTypeCollection foundByType_;
  TreeItem rootItem_ = 0;
  // One piece of the allocation bitmap (a block of the allocation file, or a sector of the
  // classic volume bitmap), by piece number (-1: empty).
  std::int64_t bitmapPiece_ = -1;
  std::vector<std::uint8_t> bitmap_;
};

}  // namespace bravik
