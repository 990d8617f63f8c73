#pragma once
// The analyser of NTFS volumes. It reads the boot sector and the $MFT's own record when opened;
// every other record of the $MFT is read through that record. The analysis walks the $MFT data
// slot by slot and turns each base record into a folder or a file of the tree; the extended
// search then looks for records outside the $MFT. Recovery, the preview's stream reader and the
// recovery estimate work from a file's record.
//
// REQUIRES: one thread at a time; every user (analysis, recovery, preview, estimates) has its
// own instance.
#include <cstdint>
#include <memory>
#include <string>

#include "fs/ClusterMarks.h"
#include "fs/FolderItem.h"
#include "fs/FoundByTypeCollection.h"
#include "fs/FsAnalyzer.h"
#include "fs/ntfs/FileRecord.h"
#include "fs/ntfs/FreeSpaceMap.h"
#include "fs/ntfs/MftWalk.h"

namespace bravik {

class NtfsAnalyzer final : public FsAnalyzer {
 public:
  static constexpr std::int32_t kStateVersion = 301;

  NtfsAnalyzer();
  ~NtfsAnalyzer() override;

  bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) override;
  ResultCode analyse(AnalysisContext& context) override;
  ResultCode deepAnalyse(bool continuation, AnalysisContext& context) override;
  bool recoverFile(const DataLocation& location, std::uint64_t size, const std::string& outputPath,
                   bool withStreams, RecoveryControl* job, OperationReport* report) override;
  std::uint32_t checkVolume() override;
  std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t size,
                                         const std::string& streamName,
                                         OperationReport* report) override;
  std::int32_t chance(const DataLocation& location, std::uint64_t size,
                      OperationReport* report) override;
  std::uint64_t totalSectors() override;
  bool canDeepAnalyse() const override { return true; }
  bool dumpRecord(const DataLocation& location, const std::string& path) override;
  ResultCode saveState(ArchiveWriter& out) override;
  ResultCode loadState(ArchiveReader& in, AnalysisContext& context) override;
  std::uint32_t kind() const override { return FsNtfs; }
  std::uint32_t bootSectorIndex() const override { return 0; }

  // bExtSearchFRecords and bFullExtAnalyzing.

  // A walk that places records in `context`'s tree and continues this analyser's counters.
  MftWalk walk(AnalysisContext& context) { return MftWalk(*this, context, walkState_, marks_); }

  // The $MFT's own record, through which the $MFT data is read; not loaded when open could not
  // read it.
  ntfs::FileRecord& mftRecord() { return mftRecord_; }
  bool mftLoaded() const { return mftRecord_.loaded(); }
  // Builds the free-space map from the $Bitmap record at `offset` of the $MFT data.
  bool buildFreeSpaceMap(std::uint64_t offset, OperationReport* report);
  void dropFreeSpaceMap() { freeSpace_.reset(); }
  ntfs::FreeSpaceMap* freeSpaceMap() { return freeSpace_.get(); }
  // Keyed by cluster number: the first clusters of existing files and of found ones.
  ClusterMarks* clusterMarks() override { return &marks_; }
  FoundByTypeCollection* foundByType() override { return &foundByType_; }
  std::uint32_t recordsProcessed() const { return walkState_.recordsProcessed; }
  std::uint64_t analysisPosition() const { return walkState_.position; }

 private:
  // Loads the record a location names (kinds 0 and 1).
  ResultCode loadRecord(const DataLocation& location, ntfs::FileRecord& record,
                        OperationReport* report);
  // The estimate of one record's unnamed $DATA, and of its extension records.
  std::int32_t recordChance(ntfs::FileRecord& record, bool byMftOffset);
  // Writes one stream of `record` to `path`.
  struct Stream;
  bool writeStream(ntfs::FileRecord& record, const Stream& stream, const std::string& path,
                   RecoveryControl* job, OperationReport* report);
  // True when the file-type signature library is bound.
  static bool signaturesAvailable();
  // The recycle-bin folder after the root directory, unless the map holds one already.
  void makeRecycleFolder(AnalysisContext& context);
  // The extended search (see NtfsExtendedSearch.cpp).
  struct SearchRun;
  bool skipCluster(const SearchRun& run, std::uint64_t cluster) const;
  // Notes the $MFT's own clusters before `mftVcn` (where the walk ended), which the record
  // search passes over.
  void noteMftRuns(std::uint64_t mftVcn);
  // Sizes the pieces and the progress range of a search over `totalClusters`, and takes what
  // earlier searches scanned.
  void prepareSearchRun(SearchRun& run, std::uint64_t totalClusters, AnalysisContext& context);
  std::uint64_t searchPass(SearchRun& run, AnalysisContext& context, std::uint64_t from,
                           std::uint64_t to, std::uint32_t skipSectors, ResultCode& result);
  std::uint32_t searchRecords(SearchRun& run, std::uint64_t firstCluster,
                              std::uint64_t clusters, std::uint32_t skipSectors);
  // The signature search over the clusters of the piece in the run's buffer: every free cluster
  // (every cluster when used ones are not skipped or there is no free-space map) not marked yet.
  void searchSignatures(SearchRun& run, std::uint64_t firstCluster, std::uint64_t clusters);
  // The search for recycle-bin index records over the clusters of the piece: the free ones when
  // used ones are skipped and there is a free-space map, else all.
  void searchRecycleRecords(SearchRun& run, std::uint64_t firstCluster, std::uint64_t clusters);
  // The $MFT's first cluster as the boot sector gives it.
  std::uint64_t mftLcn() const;

  ntfs::FileRecord mftRecord_;
  std::unique_ptr<ntfs::FreeSpaceMap> freeSpace_;
  MftWalkState walkState_;
  ClusterMarks marks_;
  FoundByTypeCollection foundByType_;
  // What earlier extended searches scanned for records (-1 until set).
  std::int64_t headStart_ = -1, headEnd_ = -1, tailStart_ = -1, tailEnd_ = -1;
  // Sorted LCN ranges [first, end) of the $MFT's own clusters, skipped by the record search.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> mftRuns_;
};

// What a sector that starts with "FILE" tells when it is the $MFT's own record; each value is
// set only when found (0 otherwise).
struct MftRecordClues {
  bool recognised = false;
  std::uint32_t sectorSize = 0;
  std::uint32_t clusterSize = 0;
  std::uint64_t mftLcn = 0;
};
MftRecordClues recognizeMftRecord(const std::uint8_t* buffer, std::size_t size,
                                  std::uint32_t diskSectorSize);

}  // namespace bravik
