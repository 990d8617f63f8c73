/*
 * Opens a FAT volume from its boot sector, grades how consistent it looks, runs the deep signature
 * search over clusters, and saves and restores the analysis state. open must succeed first,
 * because it loads bootSector_, fills geometry_ and creates table_, and checkVolume and every
 * cluster read depend on them. deepAnalyse uses typedClusters_ and lastScanned_ as the lost-folder
 * scan of analyse left them: first the queued clusters, then the clusters from lastScanned_ on.
 * saveState and loadState use the same field order: version, kind word 1, entry counter, cluster
 * marks, then the found-by-type collection.
 */
#include "fs/fat/FatAnalyzer.h"


#include <cstring>

#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/TextFormat.h"
#include "fs/fat/FatDirEntry.h"
#include "base/Endian.h"
#include "fs/SignatureSearch.h"

namespace bravik {

namespace {

// Status every this many clusters of the deep analysis.
constexpr std::uint32_t kProgressEvery = 11;

}  // namespace

bool FatAnalyzer::open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) {
  if (!FsAnalyzer::open(source, quiet, report)) return false;
  // Reads use 512-byte sectors and one sector per cluster until the boot sector has been read and
  // readFatGeometry supplies the real values.
  setGeometry(512, 1);
  ResultCode error = 0;
  if (!loadBootSector(error)) {
    if (!quiet && report) report->addResource(ReportLineKind::Error, TextId::FatBootUnreadable, {error});
    return false;
  }
  // A boot sector with "NTFS" at offset 3 is refused without a report, even when not quiet.
  if (std::memcmp(bootSector_ + 3, "NTFS", 4) == 0) return false;
  // Only bad sector and cluster sizes are reported, each with its raw boot sector field: the
  // 16-bit value at 11 or the byte at 13.
  switch (readFatGeometry(bootSector_, geometry_)) {
    case FatGeometryError::SectorSize:
      if (!quiet && report)
        report->addResource(ReportLineKind::Error, TextId::BadSectorSize, {unsigned{le16(bootSector_ + 11)}});
      return false;
    case FatGeometryError::ClusterSize:
      if (!quiet && report)
        report->addResource(ReportLineKind::Error, TextId::BadClusterSize, {unsigned{bootSector_[13]}});
      return false;
    case FatGeometryError::None:
      break;
  }
  setGeometry(geometry_.bytesPerSector, geometry_.sectorsPerCluster);
  table_ = std::make_unique<FatTable>(*this, geometry_);
  // Results of an earlier analysis are dropped, so deepAnalyse starts with an empty queue and from
  // cluster 2 (lastScanned_ 0 is raised to 2).
  typedClusters_.clear();
  lastScanned_ = 0;
  return true;
}

std::uint64_t FatAnalyzer::totalSectors() {
  // A non-zero 16-bit count at offset 19 wins; 0 means the count is the 32-bit value at 32. For
  // example, 0 there and 1,000,000 at 32 gives 1,000,000.
  const std::uint16_t small = le16(bootSector_ + 19);
  return small != 0 ? small : le32(bootSector_ + 32);
}

bool FatAnalyzer::readCluster(std::uint32_t cluster, std::uint8_t* buffer) {
  ResultCode error = 0;
  const std::uint32_t sectors = geometry_.sectorsPerCluster;
  // Succeeds only when all sectorsPerCluster sectors were read; a partial read counts as failure.
  return ReadSectors(geometry_.sectorOf(cluster), buffer, bytesPerCluster(), error, sectors, true,
                     true) == sectors;
}

// Builds a flag word from the boot sector, the first two FAT entries and the root directory. It
// starts at 0x90 for FAT12 and 0x80 otherwise. It adds 0x20 for inconsistent boot fields, 0x40
// when a reserved FAT entry lacks an end mark, and 0x60 when one can't be read or entry 0's low
// byte differs from byte 21. It clears 0x80 when the root's first cluster reads as a directory.
std::uint32_t FatAnalyzer::checkVolume() {
  const std::uint8_t* b = bootSector_;
  std::uint32_t flags = geometry_.fatBits == 12 ? 0x90 : 0x80;
  // On every variant, zero reserved sectors, no FAT or more than two FATs count as inconsistent.
  bool inconsistent = geometry_.reservedSectors == 0 || geometry_.fatCount == 0 || geometry_.fatCount > 2;
  if (geometry_.fatBits == 32) {
    // FAT32 needs a root cluster, no fixed root entries, and zeros at byte 65 and at 52 to 63;
    // when byte 66 is 0x29, the text at 82 must start with "FAT32".
    inconsistent = inconsistent || geometry_.rootCluster == 0 || geometry_.rootEntries != 0 ||
                   b[65] != 0 || le32(b + 52) != 0 || le32(b + 56) != 0 || le32(b + 60) != 0 ||
                   (b[66] == 0x29 && std::memcmp(b + 82, "FAT32", 5) != 0);
  } else {
    // FAT12/16 needs byte 37 to be 0; when byte 38 is 0x29, the text at 54 must start with "FAT16"
    // or "FAT12".
    inconsistent = inconsistent || b[37] != 0 ||
                   (b[38] == 0x29 && std::memcmp(b + 54, "FAT16", 5) != 0 &&
                    std::memcmp(b + 54, "FAT12", 5) != 0);
  }
  if (inconsistent) flags |= 0x20;
  std::uint32_t value = 0;
  // Entry 0's low byte must equal byte 21, and the value with its low byte forced to 0xFF must be
  // an end mark; entry 1 must be an end mark as it stands.
  if (!table_->get(0, value) || (value & 0xFF) != b[21])
    flags |= 0x60;
  else if (!geometry_.isEnd(value | 0xFF))
    flags |= 0x40;
  if (!table_->get(1, value))
    flags |= 0x60;
  else if (!geometry_.isEnd(value))
    flags |= 0x40;
  // The root directory's first cluster: a directory listing more than one entry clears 0x80.
  std::vector<std::uint8_t> root;
  bool read = false;
  ResultCode error = 0;
  // The FAT32 root cluster is checked to be in range before it is read.
  if (geometry_.fatBits == 32) {
    root.resize(bytesPerCluster());
    read = geometry_.rootCluster >= 2 && geometry_.rootCluster <= geometry_.highestCluster() &&
           readCluster(geometry_.rootCluster, root.data());
  } else {
    // Only up to one cluster's worth of the fixed root is read, and nothing when rootDirSectors is
    // 0. For example, 32 root sectors with 4 sectors per cluster reads 4.
    const std::uint32_t sectors = std::min(geometry_.rootDirSectors, geometry_.sectorsPerCluster);
    root.resize(static_cast<std::size_t>(sectors) * geometry_.bytesPerSector);
    read = sectors > 0 && ReadSectors(geometry_.rootDirSector(), root.data(), root.size(), error,
                                      sectors, true, true) == sectors;
  }
  std::uint32_t named = 0;
  // named counts short entries that have a cluster, without "." and ".."; more than one is needed
  // to clear 0x80.
  if (read && fatentry::looksLikeDirectory(root.data(), root.size(), geometry_.highestCluster(),
                                           geometry_.mask(), &named) && named > 1)
    flags &= ~0x80u;
  return flags;
}

ResultCode FatAnalyzer::deepAnalyse(bool, AnalysisContext& context) {
  SignatureSearch* library = signatureSearch();
  // Without a bound signature library the deep analysis only warns, and still returns Ok.
  if (!library || !library->isBound()) {
    if (context.report) context.report->addResource(ReportLineKind::Warning, TextId::NoSignatureLibrary);
    return rc::Ok;
  }
  std::unique_ptr<ClusterSearch> search = library->beginSearch(*this, context, rootItem_);
  if (!search) return rc::Ok;
  std::vector<std::uint8_t> buffer(bytesPerCluster());
  // Returns false only when a read fails. A cluster whose first sector is marked is skipped but
  // counts as done. The sector goes to the search both as 32 bits and as 64 bits.
  auto examine = [&](std::uint32_t cluster) {
    const std::uint64_t sector = geometry_.sectorOf(cluster);
    if (marks_.test(static_cast<std::uint32_t>(sector))) return true;
    if (!readCluster(cluster, buffer.data())) return false;
    search->examine(buffer.data(), bytesPerCluster(), static_cast<std::uint32_t>(sector), sector);
    return true;
  };
  // First the clusters whose start the analysis recognised, then every cluster it did not reach.
  std::uint32_t cluster = 0;
  // Cancelling during this pass returns before the queue is cleared.
  while (typedClusters_.next(cluster)) {
    if (context.cancelled()) return rc::Ok;
    context.status->setStatusText(formatText(resourceText(TextId::AnalysingCount), {entryCounter_}));
    context.progress->setPosition(cluster);
    examine(cluster);
  }
  typedClusters_.clear();
  context.progress->setRange(geometry_.clusterCount);
  // The lost-folder scan already passed every cluster below lastScanned_, so this pass starts
  // there, never below 2; the first read failure ends it.
  for (cluster = std::max<std::uint32_t>(lastScanned_, 2); cluster <= geometry_.highestCluster(); ++cluster) {
    if (context.cancelled()) break;
    if (cluster % kProgressEvery == 0 && context.progress) context.progress->setPosition(cluster);
    if (!examine(cluster)) break;
  }
  context.progress->setPosition(0);
  return rc::Ok;
}

ResultCode FatAnalyzer::saveState(ArchiveWriter& out) {
  // The kind word 1 equals kind(); loadState rejects any other version or kind.
  out.i32(kStateVersion);
  out.i32(1);
  out.u32(entryCounter_);
  marks_.save(out);
  return foundByType_.save(out);
}

ResultCode FatAnalyzer::loadState(ArchiveReader& in, AnalysisContext& context) {
  std::int32_t version = 0, kindWord = 0;
  // Any short read gives ArchiveFormat; the wrong version gives UnsupportedVersion; a kind word
  // other than 1 gives kWrongStateKind.
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kStateVersion) return rc::UnsupportedVersion;
  if (!in.i32(kindWord)) return rc::ArchiveFormat;
  if (kindWord != 1) return kWrongStateKind;
  if (!in.u32(entryCounter_)) return rc::ArchiveFormat;
  if (const ResultCode code = marks_.load(in); failed(code)) return code;
  // rootItem_ is not saved; it is rebuilt from the root folder in the loaded folder table and
  // stays 0 when that folder is missing.
  rootItem_ = 0;
  if (Ref<FolderItem> root = context.folders.find(kRootFolderId)) rootItem_ = root->singleItem();
  return foundByType_.load(in, context.folders);
}

}  // namespace bravik
