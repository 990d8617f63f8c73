#pragma once
// One partition on a physical disk: where it lies, what file system proved it, how sure we are
// (evidence flags and confidence score) and the boot sector that proved it. Records are values:
// lists hold shared references to copies, and consumers work on clones.
#include <cstdint>
#include <string>

#include "io/SourceInfo.h"

namespace bravik {

// Evidence flags: listed in a partition table; a valid boot sector (or volume header) was read
// at the partition's start. Bits 2 to 8 are quality bits of the analysers' volume check.
inline constexpr std::uint32_t kEvidenceInTable = 0x1;
inline constexpr std::uint32_t kEvidenceBootSector = 0x2;

// The one-byte mask applied to boot copies in stored records (the partitions file uses it too).
inline constexpr std::uint8_t kBootCopyMask = 0x5A;

inline constexpr std::uint32_t kPartitionRecordVersion = 303;

class PartitionInfo final : public SourceInfo {
 public:
  PartitionInfo() { bootCopy_.fill(0); }

  // Fills the partition in one call; fails (boot copy left zeroed) when `bootCopy` is null.
  bool Set(std::uint32_t sectorSize, std::uint32_t fsKind, std::uint64_t start,
           std::uint64_t count, std::uint8_t clusterFactor, const std::uint8_t* bootCopy,
           std::uint32_t flags, std::int32_t variant);

  SourceKind Kind() const override { return SourceKind::Partition; }
  std::uint32_t FileSystemHint() const override { return fsKind_; }
  // "<file system> [start - end] (length)" through TextId::PartitionName; cached in the description.
  std::string DisplayName() override;
  int IconIndex() const override { return ConfidenceClass(); }
  char DriveLetter() const override { return '0'; }
  Ref<SourceInfo> Clone() const override { return ClonePartition(); }
  Ref<PartitionInfo> ClonePartition() const;
  Ref<SectorSource> CreateSource() override;
  void Save(ArchiveWriter& out) const override;
  ResultCode Load(ArchiveReader& in) override;

  // 0..100 from the kind and the evidence flags.
  int ConfidenceScore() const;
  // 3 (most sure) to 7 (least sure); the device tree's image index.
  int ConfidenceClass() const;
  // "NTFS", "FAT12", "HFS+", "RAW", ...; computes and caches the variant on first use.
  std::string FileSystemName();
  // FAT width or HFS variant (1 HFS, 2 HFS+, 3 HFSX), computed on first use from the boot copy.
  std::int32_t Variant();

  std::uint32_t diskNumber() const { return diskNumber_; }
  void setDiskNumber(std::uint32_t number) { diskNumber_ = number; }
  std::uint32_t fsKind() const { return fsKind_; }
  std::uint32_t sectorSize() const { return sectorSize_; }
  std::uint64_t start() const { return start_; }
  std::uint64_t count() const { return count_; }
  std::uint8_t clusterFactor() const { return clusterFactor_; }
  const BootSector& bootCopy() const { return bootCopy_; }
  std::uint32_t flags() const { return flags_; }
  void addFlags(std::uint32_t flags) { flags_ |= flags; }
  const std::string& description() const { return description_; }

 private:
  std::uint32_t diskNumber_ = 0;
  std::uint32_t fsKind_ = 0;
  std::int32_t variant_ = -1;
  std::uint32_t sectorSize_ = 0;
  std::uint64_t start_ = 0;
  std::uint64_t count_ = 0;
  std::uint8_t clusterFactor_ = 0;
  BootSector bootCopy_;
  std::string description_;
  std::uint32_t flags_ = 0;
};

}  // namespace bravik
