#pragma once
// The per-sector tests of the partition search and the candidates they admit. One object per
// search: it keeps the positions learnt on the way (MFT mirrors, FAT32 backup boot sectors, HFS
// alternate volume headers) and
// the start of the last NTFS volume admitted, so that one volume is admitted once.
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "partitions/BootRecognizers.h"
#include "partitions/PartitionSearch.h"
#include "partitions/PartitionTableScan.h"

namespace bravik {

class SearchHits {
 public:
  SearchHits(DiskInfo& disk, const PartitionSearchRequest& request, std::uint32_t bytesPerSector,
             std::uint64_t diskSectors, std::uint32_t sectorsPerTrack, TableScanFindings findings);

  // Tests the sector at `position`; `available` bytes from `sector` on were read (the rest of the
  // chunk, for a file record that spans sectors).
  void examine(const std::uint8_t* sector, std::size_t available, std::uint64_t position);

 private:
  void examineMftRecord(const std::uint8_t* sector, std::size_t available, std::uint64_t position);
  void examineNtfsBoot(const std::uint8_t* sector, std::uint64_t position,
                       const RecognizedVolume& volume);
  Admission admit(std::uint32_t kind, std::uint64_t start, std::uint64_t count,
                  std::uint8_t clusterFactor, const std::uint8_t* boot, std::uint32_t flags,
                  AdmissionRules rules);
  // A record admitted from an MFT hit that a boot sector of the same volume now proves.
  const PartitionInfo* guessedNtfs(std::uint64_t start, const std::uint8_t* boot) const;
  // Notes the MFT mirror of a volume a boot sector proved, and drops the record an earlier hit
  // of that mirror produced: the mirror's copy of the MFT's record is no volume of its own.
  void noteMirror(std::uint64_t position);
  bool fatTypeSelected(const std::uint8_t* boot) const;

  DiskInfo& disk_;
  const PartitionSearchRequest& request_;
  const std::uint32_t bytesPerSector_;
  const std::uint64_t diskSectors_;
  const std::uint32_t sectorsPerTrack_;
  // Sets, as a hostile disk may hold a boot sector in every sector.
  std::set<std::uint64_t> mftMirrors_;
  std::set<std::uint64_t> fat32Backups_;
  std::set<std::uint64_t> hfsAlternates_;  // copies of HFS volume headers near volumes' ends
  struct MftGuess {
    Ref<PartitionInfo> record;
    std::uint64_t hitPosition;  // where the record that gave it was found
  };
  std::vector<MftGuess> mftGuesses_;
  std::uint64_t lastNtfsStart_ = UINT64_MAX;
};

}  // namespace bravik
