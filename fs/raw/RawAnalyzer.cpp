/*
 * Opens a raw area from its synthetic boot sector and serves the files that the signature search
 * found there, whose content is kept as run lists. open first sets a provisional geometry of 512
 * bytes and one sector per cluster so that the boot sector can be read, then replaces it with the
 * boot sector's own values. Recovery and streams need the location to hold runs. The saved state
 * is a version, the kind, the cluster marks and the found-by-type collection, read back in that
 * order.
 */
#include "fs/raw/RawAnalyzer.h"

#include <cstring>

#include "base/Endian.h"
#include "fs/RecoveryChance.h"
#include "fs/RunListFileReader.h"
#include "io/SourceInfo.h"
#include "services/OperationReport.h"
#include "services/TextIds.h"

namespace bravik {

bool RawAnalyzer::open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) {
  if (!FsAnalyzer::open(source, quiet, report)) return false;
  setGeometry(512, 1);
  ResultCode error = 0;
  if (!loadBootSector(error)) {
    if (!quiet && report) report->addResourceLine(ReportLineKind::Error, TextId::RawBootUnreadable, {error});
    return false;
  }
  // The sector count is taken as stored, without any check.
  totalSectors_ = le64(bootSector_ + 40);
  const std::uint32_t bytesPerSector = le16(bootSector_ + 11);
  const std::uint32_t sectorsPerCluster = bootSector_[13];
  // The sector size must also be a power of two, since reads address sectors by shifting.
  const bool powerOfTwo = (bytesPerSector & (bytesPerSector - 1)) == 0;
  if (bytesPerSector == 0 || sectorsPerCluster == 0 || !powerOfTwo) {
    // Both geometry lines are reported whichever value is bad.
    if (!quiet && report) {
      report->addResourceLine(ReportLineKind::Error, TextId::BadClusterSize, {sectorsPerCluster});
      report->addResourceLine(ReportLineKind::Error, TextId::BadSectorSize, {bytesPerSector});
    }
    return false;
  }
  setGeometry(bytesPerSector, sectorsPerCluster);
  return true;
}

bool RawAnalyzer::recoverFile(const DataLocation& location, std::uint64_t size,
                              const std::string& outputPath, bool, RecoveryControl* job,
                              OperationReport* report) {
  const RunList* runs = location.runs();
  return runs && writeRunListFile(outputPath, size, *runs, job, report);
}

std::unique_ptr<FileReader> RawAnalyzer::openStream(const DataLocation& location,
                                                    std::uint64_t size, const std::string&,
                                                    OperationReport*) {
  const RunList* runs = location.runs();
  if (!runs) return nullptr;
  return std::make_unique<RunListFileReader>(*this, *runs, size);
}

std::int32_t RawAnalyzer::chance(const DataLocation& location, std::uint64_t, OperationReport*) {
  // Placeholders with no location also count as fair.
  return location.kind() == SectorRuns || location.kind() == NoLocation ? ChanceFair : ChanceNone;
}

ResultCode RawAnalyzer::saveState(ArchiveWriter& out) {
  out.i32(kStateVersion);
  out.i32(static_cast<std::int32_t>(FsRaw));
  marks_.save(out);
  return foundByType_.save(out);
}

ResultCode RawAnalyzer::loadState(ArchiveReader& in, AnalysisContext& context) {
  std::int32_t version = 0, kindWord = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kStateVersion) return rc::UnsupportedVersion;
  if (!in.i32(kindWord)) return rc::ArchiveFormat;
  // A state saved by another analyser kind is refused before any marks are read.
  if (kindWord != static_cast<std::int32_t>(FsRaw)) return kWrongStateKind;
  if (const ResultCode code = marks_.load(in); failed(code)) return code;
  return foundByType_.load(in, context.folders);
}

}  // namespace bravik
