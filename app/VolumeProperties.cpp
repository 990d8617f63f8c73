#include "app/VolumeProperties.h"

#include "base/SizeText.h"
#include "base/TextFormat.h"
#include "fs/AnalyzerFactory.h"
#include "fs/FsAnalyzer.h"

namespace bravik {

namespace {

constexpr const char* kUnknownValue = "??";

}  // namespace

VolumeFacts volumeFacts(FsAnalyzer& analyser) {
  VolumeFacts facts;
  facts.kind = analyser.kind();
  facts.variant = analyser.variant();
  facts.totalSectors = analyser.totalSectors();
  facts.bytesPerSector = analyser.bytesPerSector();
  facts.bytesPerCluster = analyser.bytesPerCluster();
  return facts;
}

std::optional<VolumeFacts> probeVolumeFacts(SourceInfo& volume) {
  const std::unique_ptr<FsAnalyzer> analyser = createAnalyser(volume, true, nullptr);
  if (!analyser) return std::nullopt;
  return volumeFacts(*analyser);
}

std::string shortVolumeName(const std::string& displayName, SourceKind kind) {
  if (kind == SourceKind::Partition) {
    const std::size_t bracket = displayName.find(']');
    return bracket == std::string::npos ? displayName : displayName.substr(0, bracket + 1);
  }
  if (kind == SourceKind::Disk) {
    const std::size_t last = displayName.rfind(':');
    if (last == std::string::npos || last == 0) return displayName;
    // This finds the colon before the last one, so "A:B:C" is cut to "A". With a single colon
    // there is no earlier one, and the name is kept. The last == 0 guard is needed because last -
    // 1 would then wrap to npos.
    const std::size_t secondLast = displayName.rfind(':', last - 1);
    return secondLast == std::string::npos ? displayName : displayName.substr(0, secondLast);
  }
  return displayName;
}

std::string unitSizeText(std::uint32_t bytes) {
  if (bytes < 1024) return formatText("%d bytes", {bytes});
  // 4096 gives "4KB", and 512 gives "512 bytes". 1536 is no multiple of 1024, so it goes to the
  // one-decimal size text.
  if (bytes % 1024 == 0) return formatText("%dKB", {bytes / 1024});
  return sizeText1(static_cast<double>(bytes));
}

std::string fileSystemName(std::uint32_t kind, std::int32_t variant) {
  switch (kind) {
    case FsNtfs:
      return "NTFS";
    case FsFat:
      // Only the widths 12, 16 and 32 are named; a variant of 0 or any other value gives plain
      // "FAT".
      return (variant == 12 || variant == 16 || variant == 32) ? formatText("FAT%d", {variant})
                                                               : "FAT";
    case FsHfs:
      return variant == 2 ? "HFS+" : "HFS";
    case FsRaw:
      return "RAW";
    default:
      return "Unknown";
  }
}

VolumeProperties volumeProperties(const std::string& displayName, SourceKind kind,
                                  const std::optional<VolumeFacts>& facts) {
  VolumeProperties p;
  p.name = shortVolumeName(displayName, kind);
  if (!facts) {
    p.totalSize = p.sectorSize = p.clusterSize = kUnknownValue;
    p.fileSystem = fileSystemName(FsUnknown, 0);
    return p;
  }
  // The product is computed in double, so a 64-bit sector count times the sector size does not
  // wrap. For example, 2097152 sectors of 512 bytes give 1073741824 bytes.
  const double total = static_cast<double>(facts->totalSectors) * facts->bytesPerSector;
  p.totalSize = sizeText2(total);
  p.sectorSize = unitSizeText(facts->bytesPerSector);
  p.clusterSize = unitSizeText(facts->bytesPerCluster);
  p.fileSystem = fileSystemName(facts->kind, facts->variant);
  return p;
}

}  // namespace bravik
