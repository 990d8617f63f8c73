#pragma once
// The analyser of one volume: one instance per volume and per use (analysis, recovery, preview,
// partition check each create their own). The base reads sectors through the volume's source
// with an optional read window and the replacement boot sector, and reads and writes the content
// of run-list files; each file system adds the rest. The virtual operations keep the design's
// slot order (the numbers below).
//
// What every analyser promises, for whoever adds a file system:
// - Threads: an instance is used by one thread at a time and is not thread-safe. The analysis
//   runs on the scan controller's worker; chance() of the second analyser is called from the user
//   interface thread under AnalysisContext::chanceLock. A thread that holds the tree lock never
//   messages the main window, prompts or does file I/O (TreeLock.h): take it for the moment a
//   folder's file list changes, not around reads.
// - Cancel: long operations test context.cancelled() (or the RecoveryControl) between pieces of
//   work and return soon after it is set, keeping what was found; a stop is not an error.
// - Reports: a null report drops the lines; `quiet` means no message box, only report lines.
//   Reads never show anything.
// - Everything read from the volume is untrusted: offsets, counts and chains are checked and
//   every loop is capped, so a damaged volume gives fewer results, never a crash or a hang.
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
#include "fs/recycle/RecycleRecordSearch.h"
#include "io/Archive.h"
#include "io/SectorSource.h"

namespace bravik {

class ClusterMarks;
class FoundByTypeCollection;
class OperationReport;

class FsAnalyzer {
 public:
  FsAnalyzer();
  FsAnalyzer(const FsAnalyzer&) = delete;
  FsAnalyzer& operator=(const FsAnalyzer&) = delete;

  // 0. The destructor closes and releases the source.
  virtual ~FsAnalyzer();
  // 1. Takes a reference on the opened source; subclasses read their boot sector and geometry
  // here. False when the source is null or the volume is not of this file system (the factory
  // then discards the analyser); unless `quiet`, the reason is also shown to the user.
  virtual bool open(const Ref<SectorSource>& source, bool quiet, OperationReport* report);
  // 2. Lists what the volume's own structures hold: folders into context.folders and the tree,
  // files into their folders under the exclusive tree lock, status and progress as it goes.
  // rc::Ok also when stopped by the cancel request; a failure code when the volume's structures
  // cannot be read at all (what was listed until then stays).
  virtual ResultCode analyse(AnalysisContext& context) = 0;
  // 3. The deep analysis: lost records and, through the signature seam (SignatureSearch.h), files
  // found by content in free space. `continuation`: the short search that follows every analysis
  // (NTFS: records just past the $MFT) rather than the one the user asks for. Results, cancel and
  // return codes as analyse(); without the signature library it ends with a warning line.
  virtual ResultCode deepAnalyse(bool continuation, AnalysisContext& context) = 0;
  // 4. Writes the content of the entry at `location` (`size` bytes) to a new file at
  // `outputPath` (which the caller made safe and unique), with its named streams when
  // `withStreams` and the file system has them. True only when the whole content was written; on
  // a stop (job) or an error nothing is left at `outputPath` and the reason is in the report.
  // The caller sets the file's times afterwards, and only on success.
  virtual bool recoverFile(const DataLocation& location, std::uint64_t size,
                           const std::string& outputPath, bool withStreams, RecoveryControl* job,
                           OperationReport* report) = 0;
  // 5. For the partition search, after open(): quality bits that join a partition's evidence
  // flags (0: nothing speaks for the volume).
  virtual std::uint32_t checkVolume() = 0;
  // 6. A reader of the entry's content (`streamName` empty: the main data; else that named
  // stream), for the preview, the recycle-bin records and `cat`. Null when the entry cannot be
  // read; reads past `size` deliver nothing.
  virtual std::unique_ptr<FileReader> openStream(const DataLocation& location, std::uint64_t size,
                                                 const std::string& streamName,
                                                 OperationReport* report) = 0;
  // 7. The RecoveryChance of a deleted entry (RecoveryChance.h); ChanceUnknown when it cannot be
  // computed, ChanceNone when this file system gives no estimate. Reads only; called on the
  // second analyser of the volume under the chance lock.
  virtual std::int32_t chance(const DataLocation& location, std::uint64_t size,
                              OperationReport* report) = 0;
  // 8. The volume's size in sectors, as its boot sector or header gives it (0: unknown).
  virtual std::uint64_t totalSectors() = 0;
  // 9. Writes `size` bytes of the sectors in `runs` to a new file at `outputPath`; the same
  // promise as recoverFile().
  virtual bool writeRunListFile(const std::string& outputPath, std::uint64_t size,
                                const RunList& runs, RecoveryControl* job, OperationReport* report);
  // 10. Copies bytes [offset, offset + count) of the content in `runs` (cut to `size`); false
  // on a read error, with `bytesRead` what arrived before it.
  virtual bool readRunList(std::uint64_t size, const RunList& runs, std::uint64_t offset,
                           std::uint32_t count, void* buffer, std::uint32_t& bytesRead);
  // 11. Whether deepAnalyse() has anything to do on this volume.
  virtual bool canDeepAnalyse() const = 0;
  // 12. Writes a hexadecimal dump of the entry's file-system record to `path`.
  virtual bool dumpRecord(const DataLocation& location, const std::string& path) = 0;
  // 13, 14. The analyser's own state for a session (its own version number first); loadState
  // re-binds it to the restored model in `context` and fails with the archive's code, or with
  // rc::UnsupportedVersion / a wrong-kind code, leaving the analyser unusable for analysis.
  virtual ResultCode saveState(ArchiveWriter& out) = 0;
  virtual ResultCode loadState(ArchiveReader& in, AnalysisContext& context) = 0;
  // 15. The FsKind (FsFat, FsNtfs, FsHfs, FsRaw).
  virtual std::uint32_t kind() const = 0;
  // 16. The sector the source's replacement boot sector stands for: 0 (HFS family: 2).
  virtual std::uint32_t bootSectorIndex() const = 0;
  // 17. Lists the entries of the recycle bins under the folder `folderId` (the root folder) a
  // second time, under their former names, in the recycle-bin folder the analysis made
  // (fs/recycle/RecycleBinScan.h); kNoRecycleFolder when there is none.
  virtual ResultCode scanRecycleBins(AnalysisContext& context, std::uint32_t folderId);

  // The variant of the file system, for the volume's properties: the FAT width (12, 16, 32) for
  // FAT, the HFS variant (2: HFS+) for HFS; 0 when the file system has none or it is unknown.
  virtual std::int32_t variant() const { return 0; }

  // The files that this volume's signature search found, filed by type, and the marks of the
  // clusters where it found them (the keys ClusterSearch::examine is given); null for a file
  // system without a signature search.
  virtual FoundByTypeCollection* foundByType() { return nullptr; }
  virtual ClusterMarks* clusterMarks() { return nullptr; }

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

  // The search for lost INFO2 records in the clusters a scan of free space passes over: the
  // analyser prepares it before the scan and hands it every cluster it passes over.
  recycle::RecycleRecordSearch& recycleRecords() { return recycleRecords_; }
  // After that scan: when it queued records, the recycle-bin scan again in its extended form.
  ResultCode scanRecycleRecords(AnalysisContext& context, std::uint32_t folderId);

  void setGeometry(std::uint32_t bytesPerSector, std::uint32_t sectorsPerCluster);
  std::uint32_t bytesPerSector() const { return bytesPerSector_; }
  std::uint32_t sectorShift() const { return sectorShift_; }
  std::uint32_t sectorsPerCluster() const { return sectorsPerCluster_; }
  std::uint32_t bytesPerCluster() const { return bytesPerCluster_; }
  SectorSource* source() const { return source_.get(); }
  std::uint64_t lastRequestedSector() const { return lastRequested_; }

 protected:
  // Fills bootSector_ from the source's replacement boot sector, else from sector 0 read raw;
  // false, with the source's code in `error`, when sector 0 cannot be read.
  bool loadBootSector(ResultCode& error);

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
  recycle::RecycleRecordSearch recycleRecords_;
};

}  // namespace bravik
