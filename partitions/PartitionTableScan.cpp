#include "partitions/PartitionTableScan.h"

#include <cctype>
#include <set>
#include <vector>

#include "base/Endian.h"
#include "partitions/BootRecognizers.h"
#include "partitions/GptTable.h"
#include "partitions/RawAreaBootSector.h"

namespace bravik {

namespace {

// A damaged or hostile disk can describe a chain of any length, or several links to one table;
// the walk reads each table sector once and stops after this many.
constexpr std::size_t kMaxTables = 4096;
// An Apple map longer than this is not a map.
constexpr std::uint32_t kMaxAppleEntries = 4096;

std::uint32_t flagForType(std::uint8_t type) {
  switch (type) {
    case 0x07: case 0x87: return kScanNtfs;
    case 0x0B: case 0x0C: case 0x1B: case 0x1C: return kScanFat32;
    case 0x04: case 0x06: case 0x0E: case 0x14: case 0x16: case 0x1E: return kScanFat16;
    case 0x01: case 0x11: return kScanFat12;
    case 0xAF: return kScanHfs;
    default: return 0;
  }
}

class TableWalk {
 public:
  TableWalk(DiskSource& source, DiskInfo& disk, const TableScanOptions& options,
            TableScanFindings& findings)
      : source_(source), disk_(disk), options_(options), findings_(findings),
        sectorSize_(source.Device().BytesPerSector()),
        diskSectors_(source.Device().SectorCount()) {}

  void walk(std::uint64_t tableSector, std::uint64_t extendedBase);
  void walkGpt();
  void walkAppleMap();
  // True once the MBR showed a protective entry (type 0xEE): the disk has a GUID table.
  bool protectiveMbr() const { return protective_; }

 private:
  bool readSector(std::uint64_t sector, std::vector<std::uint8_t>& into) {
    ResultCode error = 0;
    return source_.Read(sector, into.data(), into.size(), error, 1, 9, true) == 1;
  }
  // Reads the sector that proves a partition at `start` (its third for an HFS-typed entry) and
  // admits what a recogniser makes of it.
  void examineEntry(std::uint64_t start, bool hfsType);
  void admitRaw(const std::uint8_t* table, int index, std::uint64_t tableSector,
                std::uint64_t start);
  void admitRawArea(std::uint64_t start, std::uint64_t length);
  void admit(std::uint32_t kind, std::uint64_t start, const RecognizedVolume& volume,
             const std::uint8_t* boot, std::uint32_t flags);
  bool admissible(std::uint64_t start) const {
    return start >= options_.firstStart && start <= options_.lastStart;
  }

  DiskSource& source_;
  DiskInfo& disk_;
  const TableScanOptions& options_;
  TableScanFindings& findings_;
  const std::uint32_t sectorSize_;
  const std::uint64_t diskSectors_;
  std::set<std::uint64_t> visited_;
  bool protective_ = false;
};

void TableWalk::walk(std::uint64_t tableSector, std::uint64_t extendedBase) {
  if (visited_.size() >= kMaxTables || !visited_.insert(tableSector).second) return;
  std::vector<std::uint8_t> table(sectorSize_);
  if (!readSector(tableSector, table) || le16(table.data() + 510) != 0xAA55) return;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t* entry = table.data() + 446 + 16 * i;
    const std::uint8_t type = entry[4];
    const std::uint32_t relative = le32(entry + 8);
    if (relative == 0) continue;
    if (type == 0xEE) {
      // The guard of a GUID partition table, which is walked on its own.
      protective_ = protective_ || tableSector == 0;
      continue;
    }
    if (type == 0x05 || type == 0x0F) {
      // Links are relative to the first extended table; one that does not lead forward would
      // loop, so it is not followed.
      const std::uint64_t next = extendedBase + relative;
      if (next <= tableSector) continue;
      walk(next, extendedBase == 0 ? next : extendedBase);
      continue;
    }
    const std::uint32_t needed = flagForType(type);
    if (needed != 0) {
      if (options_.flags & needed) examineEntry(tableSector + relative, type == 0xAF);
    } else if (options_.flags & kScanRawPartitions) {
      admitRaw(table.data(), i, tableSector, tableSector + relative);
    }
  }
}

void TableWalk::examineEntry(std::uint64_t start, bool hfsType) {
  if (!admissible(start)) return;
  std::vector<std::uint8_t> sector(sectorSize_);
  if (!readSector(hfsType ? start + 2 : start, sector)) return;
  // The type byte only decides whether the entry is looked at; the boot sector decides the kind.
  std::uint8_t* boot = sector.data();
  RecognizedVolume volume;
  std::uint32_t kind = 0;
  if (IsNtfsBoot(boot, start, diskSectors_, volume)) {
    kind = FsNtfs;
    const std::uint64_t mirror = le64(boot + 0x38);
    if (mirror != 0) findings_.mftMirrors.push_back(start + mirror * volume.sectorsPerCluster);
  } else if (IsFat1216Boot(boot, start, diskSectors_, volume)) {
    kind = FsFat;
  } else if (IsFat32Boot(boot, start, diskSectors_, volume)) {
    kind = FsFat;
    if (volume.fat32BackupPosition != 0) findings_.fat32Backups.push_back(volume.fat32BackupPosition);
  } else if (IsHfsHeader(boot, start, diskSectors_, volume)) {
    kind = FsHfs;
  } else {
    return;
  }
  if (volume.sectorSize == 0 || volume.clusterFactor == 0 || volume.sectorCount == 0) return;
  admit(kind, start, volume, boot, kEvidenceInTable | kEvidenceBootSector);
}

void TableWalk::admitRaw(const std::uint8_t* table, int index, std::uint64_t tableSector,
                         std::uint64_t start) {
  if (!admissible(start) || start >= diskSectors_) return;
  std::uint64_t length = diskSectors_ - start;
  if (index < 3) {
    const std::uint32_t nextRelative = le32(table + 446 + 16 * (index + 1) + 8);
    const std::uint64_t nextStart = tableSector + nextRelative;
    if (nextRelative != 0 && nextStart > start) length = nextStart - start;
  }
  admitRawArea(start, length);
}

void TableWalk::admitRawArea(std::uint64_t start, std::uint64_t length) {
  if (length == 0) return;
  // A synthesised boot sector describes the raw area for the readers that expect one.
  RecognizedVolume volume;
  volume.sectorSize = sectorSize_;
  volume.clusterFactor = rawPartitionSectorsPerCluster(sectorSize_);
  volume.sectorCount = length;
  const BootSector boot =
      rawAreaBootSector(static_cast<std::uint16_t>(sectorSize_), volume.clusterFactor, length);
  admit(FsRaw, start, volume, boot.data(), 0);
}

void TableWalk::admit(std::uint32_t kind, std::uint64_t start, const RecognizedVolume& volume,
                      const std::uint8_t* boot, std::uint32_t flags) {
  PartitionInfo candidate;
  candidate.setDiskNumber(disk_.number());
  candidate.Set(sectorSize_, kind, start, volume.sectorCount, volume.clusterFactor, boot, flags, -1);
  disk_.AddFound(candidate, true, options_.cancel, options_.target);
}

// The entries of a GUID table are examined as MBR entries are: the type decides whether an
// entry is looked at, the sector at its start what it holds; other types become raw partitions
// of the entry's own length when those are asked for.
void TableWalk::walkGpt() {
  const GptTable table = readGpt(
      [this](std::uint64_t first, std::uint32_t count, std::uint8_t* into) {
        ResultCode error = 0;
        return source_.Read(first, into, static_cast<std::size_t>(count) * sectorSize_, error, count, 9, true) == count;
      },
      sectorSize_, diskSectors_);
  for (const GptEntry& entry : table.entries) {
    if (options_.cancel && options_.cancel->load()) return;
    const std::uint32_t needed = gptTypeSelection(entry.type);
    if (needed != 0) {
      if (options_.flags & needed) examineEntry(entry.firstSector, gptTypeIsHfs(entry.type));
    } else if ((options_.flags & kScanRawPartitions) && admissible(entry.firstSector)) {
      admitRawArea(entry.firstSector, entry.lastSector - entry.firstSector + 1);
    }
  }
}

void TableWalk::walkAppleMap() {
  std::vector<std::uint8_t> entry(sectorSize_);
  std::vector<std::uint8_t> header(sectorSize_);
  std::uint32_t entries = 0;
  for (std::uint32_t index = 1;; ++index) {
    if (!readSector(index, entry) || entry[0] != 0x50 || entry[1] != 0x4D) return;
    if (index == 1) entries = std::min(be32(entry.data() + 4), kMaxAppleEntries);
    if (entries == 0) return;
    const std::uint64_t start = be32(entry.data() + 8);
    const std::uint64_t blocks = be32(entry.data() + 12);
    static const char kHfsType[] = "apple_hfs";
    bool hfs = true;
    for (int k = 0; k < 9 && hfs; ++k)
      hfs = std::tolower(entry[48 + k]) == kHfsType[k];
    RecognizedVolume volume;
    if (hfs && readSector(start + 2, header) &&
        IsHfsHeader(header.data(), start + 2, diskSectors_, volume)) {
      volume.sectorCount = blocks;
      if (volume.clusterFactor != 0 && volume.sectorCount != 0)
        admit(FsHfs, start, volume, header.data(), kEvidenceInTable | kEvidenceBootSector);
    }
    if (index >= entries) return;
  }
}

}  // namespace

ResultCode ScanTables(DiskSource& source, DiskInfo& disk, const TableScanOptions& options,
                      TableScanFindings* findings) {
  if (source.Device().BytesPerSector() < 512) return rc::SectorSizeTooSmall;
  TableScanFindings ignored;
  TableWalk walk(source, disk, options, findings ? *findings : ignored);
  walk.walk(0, 0);
  if (walk.protectiveMbr()) walk.walkGpt();
  if (options.flags & kScanHfs) walk.walkAppleMap();
  return rc::Ok;
}

}  // namespace bravik
