#include "partitions/SearchHits.h"

#include <algorithm>
#include <cstring>

#include "base/Endian.h"
#include "partitions/MftRecordTest.h"
#include "partitions/RawAreaBootSector.h"

namespace bravik {

namespace {

bool listed(const std::set<std::uint64_t>& positions, std::uint64_t position) {
  return positions.count(position) != 0;
}

bool hfsMark(const std::uint8_t* s) {
  return (s[0] == 'H' && (s[1] == '+' || s[1] == 'X')) || (s[0] == 'B' && s[1] == 'D');
}

// A boot sector ends with 0x55 0xAA; in sectors larger than 512 bytes the mark may stand at 510
// or at the sector's end.
bool bootMark(const std::uint8_t* s, std::uint32_t bytesPerSector) {
  return (s[510] == 0x55 && s[511] == 0xAA) ||
         (s[bytesPerSector - 2] == 0x55 && s[bytesPerSector - 1] == 0xAA);
}

}  // namespace

SearchHits::SearchHits(DiskInfo& disk, const PartitionSearchRequest& request,
                       std::uint32_t bytesPerSector, std::uint64_t diskSectors,
                       std::uint32_t sectorsPerTrack, TableScanFindings findings)
    : disk_(disk), request_(request), bytesPerSector_(bytesPerSector), diskSectors_(diskSectors),
      sectorsPerTrack_(sectorsPerTrack),
      mftMirrors_(findings.mftMirrors.begin(), findings.mftMirrors.end()),
      fat32Backups_(findings.fat32Backups.begin(), findings.fat32Backups.end()) {}

void SearchHits::examine(const std::uint8_t* sector, std::size_t available, std::uint64_t position) {
  if (std::memcmp(sector, "FILE", 4) == 0) {
    if (request_.scanFlags & kScanNtfs) examineMftRecord(sector, available, position);
    return;
  }
  const bool hfs = (request_.scanFlags & kScanHfs) && hfsMark(sector);
  if (!hfs && !bootMark(sector, bytesPerSector_)) return;

  // The FAT recognisers clip the count in the copy they are given.
  BootSector boot;
  std::memcpy(boot.data(), sector, boot.size());
  RecognizedVolume volume;
  if ((request_.scanFlags & kScanNtfs) && IsNtfsBoot(boot.data(), position, diskSectors_, volume)) {
    examineNtfsBoot(boot.data(), position, volume);
  } else if (IsFat1216Boot(boot.data(), position, diskSectors_, volume)) {
    if (fatTypeSelected(boot.data()))
      admit(FsFat, position, volume.sectorCount, volume.clusterFactor, boot.data(),
            kEvidenceBootSector, {});
  } else if (IsFat32Boot(boot.data(), position, diskSectors_, volume)) {
    // The backup boot sector of a FAT32 volume already seen is that volume again.
    if (listed(fat32Backups_, position)) return;
    if (volume.fat32BackupPosition != 0) fat32Backups_.insert(volume.fat32BackupPosition);
    if (fatTypeSelected(boot.data()))
      admit(FsFat, position, volume.sectorCount, volume.clusterFactor, boot.data(),
            kEvidenceBootSector, {});
  } else if (hfs && position >= 2 && IsHfsHeader(boot.data(), position, diskSectors_, volume)) {
    // The volume header lies two sectors into its volume, and its copy two sectors before the
    // volume's end (counts are in 512-byte units): that copy is the same volume again.
    if (listed(hfsAlternates_, position)) return;
    if (bytesPerSector_ == 512 && volume.sectorCount >= 4)
      hfsAlternates_.insert(position - 2 + volume.sectorCount - 2);
    admit(FsHfs, position - 2, volume.sectorCount, volume.clusterFactor, boot.data(),
          kEvidenceBootSector, {});
  }
}

// An NTFS boot sector is either the volume's first sector or the backup copy in its last
// sector. The backup hypothesis is tried first; the volume it describes must show its MFT.
void SearchHits::examineNtfsBoot(const std::uint8_t* boot, std::uint64_t position,
                                 const RecognizedVolume& volume) {
  const std::uint64_t count = volume.sectorCount;
  const std::uint64_t mirrorCluster = le64(boot + 0x38);
  const std::uint64_t clusterSectors = volume.sectorsPerCluster;
  bool backupAdmitted = false;
  if (position >= count) {
    const std::uint64_t start = position - count;
    AdmissionRules rules;
    rules.needsVolumeCheck = true;
    rules.replaces = guessedNtfs(start, boot);
    const Admission admitted = admit(FsNtfs, start, count, volume.clusterFactor, boot, 0, rules);
    if (admitted.outcome != Admission::Outcome::Refused) {
      if (mirrorCluster != 0) noteMirror(start + mirrorCluster * clusterSectors);
      lastNtfsStart_ = start;
      if (admitted.outcome == Admission::Outcome::Duplicate) return;
      backupAdmitted = true;
    }
  }
  if (position + count > diskSectors_) return;
  AdmissionRules rules;
  // A sector already taken for a backup boot sector is a volume's start only when the volume
  // behind it shows its MFT too.
  rules.needsVolumeCheck = backupAdmitted;
  rules.replaces = guessedNtfs(position, boot);
  if (admit(FsNtfs, position, count, volume.clusterFactor, boot, kEvidenceBootSector, rules).outcome ==
      Admission::Outcome::Refused)
    return;
  if (mirrorCluster != 0) noteMirror(position + mirrorCluster * clusterSectors);
  lastNtfsStart_ = position;
}

void SearchHits::noteMirror(std::uint64_t position) {
  mftMirrors_.insert(position);
  for (auto guess = mftGuesses_.begin(); guess != mftGuesses_.end();) {
    if (guess->hitPosition == position) {
      disk_.RemoveFound(guess->record.get());
      guess = mftGuesses_.erase(guess);
    } else {
      ++guess;
    }
  }
}

// The MFT's own record: the volume starts where the record's first cluster says, counted back
// from the record. A synthesised boot sector describes the volume until its own is found.
void SearchHits::examineMftRecord(const std::uint8_t* sector, std::size_t available,
                                  std::uint64_t position) {
  if (listed(mftMirrors_, position)) return;
  const MftRecordFacts facts = mftRecordTest()(sector, available, bytesPerSector_);
  if (!facts.recognised) return;
  std::uint32_t volumeSector = bytesPerSector_;
  if (facts.bytesPerSector != 0 && isValidSectorSize(facts.bytesPerSector))
    volumeSector = facts.bytesPerSector;
  const std::uint32_t ratio = std::max<std::uint32_t>(1, volumeSector / bytesPerSector_);
  std::uint32_t factor = rawPartitionSectorsPerCluster(volumeSector);
  if (facts.bytesPerCluster != 0 && facts.bytesPerCluster % volumeSector == 0 &&
      isValidClusterFactor(facts.bytesPerCluster / volumeSector))
    factor = facts.bytesPerCluster / volumeSector;
  const std::uint64_t clusterDiskSectors = static_cast<std::uint64_t>(factor) * ratio;
  std::uint64_t mftCluster = facts.mftCluster;
  if (mftCluster == 0) mftCluster = position < 4 * clusterDiskSectors ? position / clusterDiskSectors : 4;
  if (mftCluster > position / clusterDiskSectors) return;
  const std::uint64_t start = position - mftCluster * clusterDiskSectors;
  if (start == lastNtfsStart_ || start >= diskSectors_) return;

  BootSector boot{};
  std::memcpy(boot.data() + 3, "NTFS    ", 8);
  putLe16(boot.data() + 11, static_cast<std::uint16_t>(volumeSector));
  boot[13] = static_cast<std::uint8_t>(factor);
  putLe16(boot.data() + 24, static_cast<std::uint16_t>(std::min<std::uint32_t>(sectorsPerTrack_, 0xFFFF)));
  const std::uint64_t total = (diskSectors_ - start) / ratio;
  putLe64(boot.data() + 0x28, total);
  putLe64(boot.data() + 0x30, mftCluster);
  putLe16(boot.data() + 510, 0xAA55);
  AdmissionRules rules;
  rules.strict = false;
  rules.needsVolumeCheck = true;
  const Admission admitted = admit(FsNtfs, start, total, boot[13], boot.data(), 0, rules);
  if (admitted.outcome == Admission::Outcome::Refused) return;
  lastNtfsStart_ = start;
  if (admitted.stored) mftGuesses_.push_back({admitted.stored, position});
}

Admission SearchHits::admit(std::uint32_t kind, std::uint64_t start, std::uint64_t count,
                            std::uint8_t clusterFactor, const std::uint8_t* boot,
                            std::uint32_t flags, AdmissionRules rules) {
  PartitionInfo candidate;
  candidate.setDiskNumber(disk_.number());
  candidate.Set(bytesPerSector_, kind, start, count, clusterFactor, boot, flags, -1);
  return disk_.Admit(candidate, rules, request_.cancel, request_.target);
}

const PartitionInfo* SearchHits::guessedNtfs(std::uint64_t start, const std::uint8_t* boot) const {
  for (const MftGuess& guess : mftGuesses_) {
    const PartitionInfo& p = *guess.record;
    if (p.start() == start && p.clusterFactor() == boot[13] &&
        le64(p.bootCopy().data() + 0x30) == le64(boot + 0x30))
      return &p;
  }
  return nullptr;
}

bool SearchHits::fatTypeSelected(const std::uint8_t* boot) const {
  switch (fatTypeOf(boot)) {
    case 32: return request_.scanFlags & kScanFat32;
    case 16: return request_.scanFlags & kScanFat16;
    case 12: return request_.scanFlags & kScanFat12;
    default: return false;
  }
}

}  // namespace bravik
