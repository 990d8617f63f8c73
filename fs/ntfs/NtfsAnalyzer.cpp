/*
 * Opens an NTFS volume from its boot sector and the $MFT's own record, then answers questions
 * about records for the rest of the analysis. open checks the boot sector, sets the sector and
 * cluster geometry, and loads mftRecord_, through which loadRecord, checkVolume, buildFreeSpaceMap
 * and dumpRecord read. Each of these gives up or does less while mftLoaded() is false.
 * buildFreeSpaceMap stores freeSpace_, which chance and recordChance need to judge a record's data
 * by how many of its clusters are still free.
 */
#include "fs/ntfs/NtfsAnalyzer.h"


#include <cstring>

#include "services/DebugLog.h"
#include "services/OperationReport.h"
#include "base/Endian.h"
#include "partitions/BootRecognizers.h"
#include "services/TextIds.h"

namespace bravik {

using namespace ntfs;

namespace {

// Records the volume check reads at most.
constexpr int kCheckRecords = 17;
// The record dump covers this many clusters.
constexpr std::uint32_t kDumpClusters = 10;
// Compression units a recovery estimate examines at most.
constexpr std::uint32_t kMaxChanceUnits = 1u << 20;

// v & (v - 1) clears the lowest set bit, so only a single set bit gives zero; for example, 512 &
// 511 is 0.
bool isPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

NtfsAnalyzer::NtfsAnalyzer() : mftRecord_(*this) {}
NtfsAnalyzer::~NtfsAnalyzer() = default;

bool NtfsAnalyzer::open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) {
  if (!FsAnalyzer::open(source, quiet, report)) return false;
  // A geometry of 512-byte sectors and one-sector clusters lets the boot sector be read before its
  // own values are known.
  setGeometry(512, 1);
  ResultCode error = 0;
  if (!loadBootSector(error)) {
    if (!quiet && report) report->addResourceLine(ReportLineKind::Error, TextId::NtfsBootUnreadable, {error});
    return false;
  }
  // The OEM id at byte 3 must start with "NTFS". A mismatch refuses the volume quietly, with no
  // report line.
  if (std::memcmp(bootSector_ + 3, "NTFS", 4) != 0) return false;
  const std::uint32_t bytesPerSector = le16(bootSector_ + 11);
  // The cluster code at byte 13 is decoded only for a power-of-two sector size; 0 marks the
  // geometry unusable.
  const std::uint32_t sectorsPerCluster =
      isPowerOfTwo(bytesPerSector) ? ntfsSectorsPerCluster(bootSector_[13], bytesPerSector) : 0;
  // Sector sizes must be powers of two and at least 256 bytes. When either check fails, both raw
  // values are reported.
  if (sectorsPerCluster == 0 || !isPowerOfTwo(bytesPerSector) || bytesPerSector < 256) {
    if (!quiet && report) {
      report->addResourceLine(ReportLineKind::Error, TextId::BadClusterSize, {static_cast<unsigned>(bootSector_[13])});
      report->addResourceLine(ReportLineKind::Error, TextId::BadSectorSize, {bytesPerSector});
    }
    return false;
  }
  setGeometry(bytesPerSector, sectorsPerCluster);
  // The $MFT's own record, read by its place on the volume, then again through its own data so
  // that it carries its attribute list.
  const std::uint64_t mftLcn = le64(bootSector_ + 48);
  // Guards the multiplication: an LCN at or past UINT64_MAX / cluster size would overflow the byte
  // offset.
  if (mftLcn < (UINT64_MAX / bytesPerCluster())) {
    FileRecord first(*this);
    std::uint64_t next = 0;
    // open succeeds even when the $MFT record cannot be loaded; the later callers check
    // mftLoaded().
    if (succeeded(first.loadAtVolumeOffset(mftLcn * bytesPerCluster(), next, report)))
      mftRecord_.loadFromMft(first, 0, next, report);
  }
  return true;
}

std::uint64_t NtfsAnalyzer::totalSectors() { return le64(bootSector_ + 40); }
std::uint64_t NtfsAnalyzer::mftLcn() const { return le64(bootSector_ + 48); }

ResultCode NtfsAnalyzer::loadRecord(const DataLocation& location, FileRecord& record,
                                    OperationReport* report) {
  std::uint64_t next = 0;
  const auto offset = static_cast<std::uint64_t>(location.value());
  // AnalyserLocation1 is an offset into the $MFT data, AnalyserLocation0 a byte offset on the
  // volume; any other kind returns kSkipRecord.
  if (location.kind() == AnalyserLocation1) {
    if (!mftLoaded()) return kMftUnreadable;
    return record.loadFromMft(mftRecord_, offset, next, report);
  }
  if (location.kind() == AnalyserLocation0) return record.loadAtVolumeOffset(offset, next, report);
  return kSkipRecord;
}

std::uint32_t NtfsAnalyzer::checkVolume() {
  std::uint64_t total = 0, allocated = 0;
  if (!mftLoaded() || !mftRecord_.sizes(AttrData, nullptr, total, allocated)) return 0;
  if (total == 0) total = allocated;
  FileRecord record(*this);
  int count = 0;
  // count ends as the number of records loaded in a row, at most 17, because break skips the
  // increment.
  for (std::uint64_t position = 0; position < total && count < kCheckRecords; ++count) {
    std::uint64_t next = 0;
    const ResultCode code = record.loadFromMft(mftRecord_, position, next, nullptr, false);
    if ((failed(code) && code != kSkipRecord) || next <= position) break;
    position = next;
  }
  // Fewer than 5 records give 0, 5 to 15 give 4, and 16 or 17 give 12; for example, 10 records
  // return 4.
  if (count < 5) return 0;
  return count < 16 ? 4 : 12;
}

bool NtfsAnalyzer::buildFreeSpaceMap(std::uint64_t offset, OperationReport* report) {
  if (!mftLoaded() || sectorsPerCluster() == 0) return false;
  // One entry per cluster: total sectors divided by sectors per cluster, so 1,000,000 sectors at 8
  // per cluster give 125,000.
  auto map = std::make_unique<FreeSpaceMap>(*this, totalSectors() / sectorsPerCluster(), report);
  // On failure the previous map stays in place.
  if (failed(map->init(mftRecord_, offset))) return false;
  // The report is detached after init; chance attaches one only for the length of a single call.
  map->setReport(nullptr);
  freeSpace_ = std::move(map);
  return true;
}

std::int32_t NtfsAnalyzer::chance(const DataLocation& location, std::uint64_t,
                                  OperationReport* report) {
  if (!freeSpace_) return ChanceNone;
  // Locations that are not a record get a flat fair estimate.
  if (location.kind() == SectorRuns || location.kind() == NoLocation) return ChanceFair;
  FileRecord record(*this);
  if (failed(loadRecord(location, record, report))) return ChanceNone;
  // A record read at a volume offset that has an attribute list gets no estimate.
  if (location.kind() == AnalyserLocation0 && record.hasAttributeList()) return ChanceNone;
  freeSpace_->setReport(report);
  const std::int32_t result = recordChance(record, location.kind() == AnalyserLocation1);
  freeSpace_->setReport(nullptr);
  return result;
}

std::int32_t NtfsAnalyzer::recordChance(FileRecord& record, bool byMftOffset) {
  // A record still in use in the $MFT gets no estimate.
  if (record.inUse() && byMftOffset) return ChanceNone;
  std::int32_t state = ChanceUnknown;
  if (const Attribute data = record.find(AttrData, nullptr)) {
    if (!data.nonResident()) {
      // Resident data lives inside the record itself, so it counts as good.
      state = ChanceGood;
    } else {
      std::vector<DataRun> runs;
      if (!data.runs(runs)) return ChanceNone;
      std::uint64_t free = 0, used = 0;
      const std::uint64_t end = runs.empty() ? 0 : runs.back().end();
      auto count = [&](std::int64_t lcn) {
        if (lcn < 0) return;
        if (freeSpace_->isFree(static_cast<std::uint64_t>(lcn)))
          ++free;
        else
          ++used;
      };
      // A damaged run list can claim trillions of clusters: the estimate looks at the first
      // kMaxChanceUnits units at most (64 GiB of 4 KiB clusters), which decides any real file.
      std::uint32_t units = 0;
      // Walks compression units from the first VCN. Sparse units count as free clusters and are
      // stepped over in one move.
      for (std::uint64_t vcn = data.firstVcn(); vcn < end && units < kMaxChanceUnits; ++units) {
        CompressionUnit unit;
        if (!unitAt(runs, data.firstVcn(), vcn, unit)) break;
        if (unit.kind == CompressionUnit::Sparse) {
          free += kUnitClusters * unit.sparseUnits;
          vcn = unit.firstVcn + kUnitClusters * unit.sparseUnits;
          continue;
        }
        const std::uint32_t n = unit.kind == CompressionUnit::Compressed ? unit.dataCount : kUnitClusters;
        for (std::uint32_t i = 0; i < n; ++i) count(unit.lcns[i]);
        // Stops early once more than 16 clusters of either kind were seen and the free ones are
        // fewer than half the used ones, for example 5 free to 20 used.
        if ((free > 16 || used > 16) && 2 * free < used) break;
        vcn = unit.firstVcn + kUnitClusters;
      }
      // Good when no cluster is in use, poor when free is under half of used, fair otherwise; for
      // example, 30 free to 40 used gives fair.
      state = used == 0 ? ChanceGood : (2 * free < used ? ChancePoor : ChanceFair);
      // A fair or poor verdict over more than 50 clusters is returned without looking at extension
      // records.
      if ((state == ChanceFair || state == ChancePoor) && free + used > 50) return state;
    }
  }
  // Extension records are followed only for records read by $MFT offset.
  if (!byMftOffset) return state;
  for (const ListEntry& entry : record.listEntries()) {
    // Only unnamed $DATA parts held in other records are checked. A part that is unknown or none
    // gives none, a poor part gives poor, a fair part lowers good to fair, and an unknown total
    // takes the part's value.
    if (entry.type != AttrData || entry.nameLength != 0 || record.holderOf(entry) == &record) continue;
    FileRecord* extension = record.extension(entry.record);
    // A missing extension ends the loop with the verdict reached so far.
    if (!extension) break;
    const std::int32_t part = recordChance(*extension, true);
    if (part == ChanceUnknown || part == ChanceNone) return ChanceNone;
    if (part == ChancePoor) return ChancePoor;
    if (state == ChanceGood && part == ChanceFair) state = ChanceFair;
    if (state == ChanceUnknown) state = part;
  }
  return state;
}

bool NtfsAnalyzer::dumpRecord(const DataLocation& location, const std::string& path) {
  // Ten clusters are dumped, for example 40,960 bytes with 4 KiB clusters.
  const std::uint32_t size = kDumpClusters * bytesPerCluster();
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t got = 0;
  const auto offset = static_cast<std::uint64_t>(location.value());
  if (location.kind() == AnalyserLocation1 && mftLoaded()) {
    got = mftRecord_.readData(AttrData, nullptr, bytes.data(), offset, size, nullptr);
  } else if (location.kind() == AnalyserLocation0) {
    ResultCode error = 0;
    // ReadSectors returns the number of sectors read, which is turned into bytes here.
    got = ReadSectors(offset / bytesPerSector(), bytes.data(), bytes.size(), error,
                      size / bytesPerSector(), true) * bytesPerSector();
  }
  // When nothing was read, or the location kind is not handled, no log is written.
  if (got == 0) return false;
  DebugLog log;
  log.setEnabled(true);
  log.open(true, path);
  if (!log.isOpen()) return false;
  log.printLine("----");
  log.hexDump("File Record Dump", std::span<const std::uint8_t>(bytes.data(), got));
  return true;
}

}  // namespace bravik
