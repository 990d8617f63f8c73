#pragma once
// The texts of the volume properties pop-up of the main window's header bar: name, total size,
// sector size, cluster size and file-system name of the selected volume. The numbers come from an
// analyser opened quietly on the volume; without one every number shows "??".
#include <cstdint>
#include <optional>
#include <string>

#include "io/SourceInfo.h"

namespace bravik {

class FsAnalyzer;

// What an opened analyser tells about its volume.
struct VolumeFacts {
  std::uint32_t kind = FsUnknown;  // FsKind
  // The FAT width (12, 16, 32) for FAT, the HFS variant (2: HFS+) for HFS; 0 when unknown.
  std::int32_t variant = 0;
  std::uint64_t totalSectors = 0;
  std::uint32_t bytesPerSector = 0;
  std::uint32_t bytesPerCluster = 0;
};

struct VolumeProperties {
  std::string name;
  std::string totalSize;
  std::string sectorSize;
  std::string clusterSize;
  std::string fileSystem;
};

// The facts of an opened analyser.
VolumeFacts volumeFacts(FsAnalyzer& analyser);
// Opens an analyser on `volume` quietly (no message, no report) and takes its facts; empty when
// no analyser can be opened.
std::optional<VolumeFacts> probeVolumeFacts(SourceInfo& volume);

// The display name shortened for the pop-up: a partition's up to and including its first "]",
// a disk's up to its second-to-last ":"; other names, and names without those marks, unchanged.
std::string shortVolumeName(const std::string& displayName, SourceKind kind);
// A sector or cluster size: "%d bytes" below 1024, "%dKB" for multiples of 1024, else the
// one-decimal size text.
std::string unitSizeText(std::uint32_t bytes);
// "NTFS", "FAT" or "FAT12/16/32", "HFS" or "HFS+", "RAW", else "Unknown".
std::string fileSystemName(std::uint32_t kind, std::int32_t variant);

VolumeProperties volumeProperties(const std::string& displayName, SourceKind kind,
                                  const std::optional<VolumeFacts>& facts);

}  // namespace bravik
