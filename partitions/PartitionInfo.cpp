/*
 * Implements the partition record: its kind and evidence flags give a confidence score and tree
 * image, its boot copy gives the variant and file-system name on first use, and Save and Load
 * write every field with the boot copy masked.
 */
#include "partitions/PartitionInfo.h"

#include <algorithm>
#include <cstring>

#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "base/SizeText.h"
#include "base/TextFormat.h"
#include "partitions/BootRecognizers.h"
#include "partitions/PartitionSource.h"

namespace bravik {

bool PartitionInfo::Set(std::uint32_t sectorSize, std::uint32_t fsKind, std::uint64_t start,
                        std::uint64_t count, std::uint8_t clusterFactor,
                        const std::uint8_t* bootCopy, std::uint32_t flags, std::int32_t variant) {
  sectorSize_ = sectorSize;
  fsKind_ = fsKind;
  start_ = start;
  count_ = count;
  clusterFactor_ = clusterFactor;
  flags_ = flags;
  variant_ = variant;
  // The location, kind and flags are set even when the boot copy is missing.
  if (!bootCopy) return false;
  std::memcpy(bootCopy_.data(), bootCopy, bootCopy_.size());
  return true;
}

int PartitionInfo::ConfidenceScore() const {
  // Bit 0 is kEvidenceInTable, bit 1 kEvidenceBootSector, and higher bits are the volume check's
  // quality bits.
  auto has = [this](int bit) { return (flags_ & (1u << bit)) != 0; };
  switch (fsKind_) {
    case 0: return 0;
    case FsFat: {
      // For example, table and boot-sector evidence give 45 + 30 + 25 = 100; only bit 7 gives
      // max(0, 45 - 30) = 15.
      int score = 45;
      if (has(0)) score += 30;
      if (has(1)) score += 25;
      if (has(6)) score -= 25;
      if (has(5)) score -= 20;
      if (has(7)) score = std::max(0, score - 30);
      if (has(4)) score = std::max(0, score - 10);
      // The max calls keep a FAT score at 0 or more, and 0 is shown as 5, so only kind 0 scores 0.
      return score == 0 ? 5 : score;
    }
    case FsHfs: return 30 + (has(0) ? 20 : 0) + (has(1) ? 25 : 0) + (has(8) ? 15 : 0);
    case FsRaw: return 30;
    default:
      return 20 + (has(0) ? 20 : 0) + (has(1) ? 25 : 0) + (has(2) ? 10 : 0) + (has(3) ? 25 : 0);
  }
}

int PartitionInfo::ConfidenceClass() const {
  const int score = ConfidenceScore();
  // For example, 100 gives 3, 70 gives 4, 45 gives 5, 35 gives 6, and 30 or less gives 7.
  if (score > 80) return 3;
  if (score > 65) return 4;
  if (score > 40) return 5;
  if (score <= 30) return 7;
  return 6;
}

std::int32_t PartitionInfo::Variant() {
  // -1 means not yet computed; kinds other than HFS and FAT keep -1.
  if (variant_ == -1) {
    if (fsKind_ == FsHfs) {
      const std::uint8_t a = bootCopy_[0], b = bootCopy_[1];
      // Any other two-byte signature gives 0, which FileSystemName shows as Unknown.
      variant_ = (a == 'B' && b == 'D') ? 1 : (a == 'H' && b == '+') ? 2 : (a == 'H' && b == 'X') ? 3 : 0;
    } else if (fsKind_ == FsFat) {
      variant_ = fatTypeOf(bootCopy_.data());
    }
  }
  return variant_;
}

std::string PartitionInfo::FileSystemName() {
  switch (fsKind_) {
    case FsNtfs: return "NTFS";
    case FsHfs: {
      static const char* const kNames[] = {"Unknown", "HFS", "HFS+", "HFSX"};
      const std::int32_t v = Variant();
      return (v >= 0 && v <= 3) ? kNames[v] : "Unknown";
    }
    case FsFat: {
      const std::int32_t v = Variant();
      return v > 0 ? formatText("FAT%d", {v}) : "FAT";
    }
    case FsRaw: return "RAW";
    default: return "Unknown";
  }
}

std::string PartitionInfo::DisplayName() {
  // Start, end (start + count) and length are turned into bytes through doubles before formatting.
  const double unit = static_cast<double>(sectorSize_);
  description_ = formatText(resourceText(TextId::PartitionName),
                            {FileSystemName(), sizeText1(static_cast<double>(start_) * unit),
                             sizeText1(static_cast<double>(start_ + count_) * unit),
                             sizeText1(static_cast<double>(count_) * unit)});
  return description_;
}

Ref<PartitionInfo> PartitionInfo::ClonePartition() const {
  auto copy = makeRef<PartitionInfo>();
  copy->diskNumber_ = diskNumber_;
  copy->fsKind_ = fsKind_;
  copy->variant_ = variant_;
  copy->sectorSize_ = sectorSize_;
  copy->start_ = start_;
  copy->count_ = count_;
  copy->clusterFactor_ = clusterFactor_;
  copy->bootCopy_ = bootCopy_;
  copy->description_ = description_;
  copy->flags_ = flags_;
  return copy;
}

Ref<SectorSource> PartitionInfo::CreateSource() {
  return makeRef<PartitionSource>(Ref<PartitionInfo>::share(this));
}

void PartitionInfo::Save(ArchiveWriter& out) const {
  out.u32(kPartitionRecordVersion);
  out.i32(variant_);
  out.u32(flags_);
  out.u32(diskNumber_);
  out.u32(fsKind_);
  out.u32(sectorSize_);
  out.str(description_);
  out.u8(clusterFactor_);
  out.u64(start_);
  out.u64(count_);
  // Each byte is XORed with kBootCopyMask; Load undoes this for records of version 301 and later.
  BootSector masked = bootCopy_;
  for (auto& b : masked) b ^= kBootCopyMask;
  out.raw(masked.data(), masked.size());
}

ResultCode PartitionInfo::Load(ArchiveReader& in) {
  std::uint32_t version = 0;
  if (!in.u32(version)) return rc::ArchiveFormat;
  if (version < 300 || version > kPartitionRecordVersion) return rc::UnsupportedVersion;
  // Fields absent from older versions keep these defaults: flags 0 before 302, and variant -1
  // (computed on use) before 303.
  variant_ = -1;
  flags_ = 0;
  if (version >= 303) in.i32(variant_);
  if (version >= 302) in.u32(flags_);
  in.u32(diskNumber_);
  in.u32(fsKind_);
  in.u32(sectorSize_);
  in.str(description_);
  in.u8(clusterFactor_);
  in.u64(start_);
  in.u64(count_);
  in.raw(bootCopy_.data(), bootCopy_.size());
  // Version 300 boot copies are taken as stored.
  if (version >= 301)
    for (auto& b : bootCopy_) b ^= kBootCopyMask;
  // Single reads are not checked; the reader's final state decides between success and
  // ArchiveFormat.
  return in.ok() ? rc::Ok : rc::ArchiveFormat;
}

}  // namespace bravik
