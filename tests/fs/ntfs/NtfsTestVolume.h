/*
 * Opens an NtfsAnalyzer over a MemoryVolumeInfo holding the given bytes as the chosen source kind,
 * reporting into the struct's own report. slotOffset converts an $MFT slot into a byte offset from
 * the $MFT's start.
 */
#pragma once
// An NTFS analyser opened over a volume built in memory.
#include <memory>

#include "services/OperationReport.h"
#include "fs/ntfs/NtfsAnalyzer.h"
#include "tests/fs/ntfs/MemoryVolume.h"
#include "tests/fs/ntfs/NtfsVolumeBuilder.h"

namespace bravik::test {

struct OpenedVolume {
  Ref<MemoryVolumeInfo> info;
  std::unique_ptr<NtfsAnalyzer> analyser;
  OperationReport report;
};

inline std::unique_ptr<OpenedVolume> openVolume(std::vector<std::uint8_t> bytes,
                                                SourceKind kind = SourceKind::Image) {
  auto v = std::make_unique<OpenedVolume>();
  v->info = makeRef<MemoryVolumeInfo>(std::move(bytes));
  v->info->kind = kind;
  v->analyser = std::make_unique<NtfsAnalyzer>();
  // On a failed open the whole OpenedVolume is dropped and null returned, which is why callers
  // assert on the result.
  if (!v->analyser->open(v->info->CreateSource(), true, &v->report)) return nullptr;
  return v;
}

// The offset is relative to the $MFT, not the volume. For example, slotOffset(6) is the $Bitmap
// record the builder writes.
inline std::uint64_t slotOffset(std::uint64_t slot) { return slot * NtfsVolumeBuilder::kRecordSize; }

}  // namespace bravik::test
