#pragma once
// Where an entry's data lies: a kind and either a 64-bit value (whose meaning the analyser of the
// volume gives: a record offset, a first cluster, a catalog identity) or, for kind SectorRuns,
// an owned list of absolute sectors. 16 bytes, because every found file holds one.
#include <cstdint>
#include <memory>

#include "base/ResultCode.h"
#include "fs/RunList.h"
#include "io/Archive.h"

namespace bravik {

enum LocationKind : std::int32_t {
  NoLocation = -1,      // placeholder folders
  AnalyserLocation0 = 0,  // NTFS: record offset on the volume; FAT: first cluster
  AnalyserLocation1 = 1,  // NTFS: record offset in the $MFT data; FAT: first cluster after the high-word search
  SectorRuns = 2,         // the RunList of absolute sectors
  AnalyserLocation3 = 3,  // HFS+: catalog identity
};

class DataLocation {
 public:
  DataLocation() { value_ = -1; }
  // A location of a value kind; SectorRuns given here means runs with no list attached.
  DataLocation(std::int32_t kind, std::int64_t value) : kind_(kind) {
    if (kind == SectorRuns)
      runs_ = nullptr;
    else
      value_ = value;
  }
  explicit DataLocation(std::unique_ptr<RunList> runs);
  DataLocation(const DataLocation& other);
  DataLocation(DataLocation&& other) noexcept;
  DataLocation& operator=(const DataLocation& other);
  DataLocation& operator=(DataLocation&& other) noexcept;
  ~DataLocation() { reset(); }

  std::int32_t kind() const { return kind_; }
  // The value of a kind other than SectorRuns (-1 by default).
  std::int64_t value() const { return kind_ == SectorRuns ? -1 : value_; }
  // The runs of a SectorRuns location; null for the other kinds or when none is attached.
  const RunList* runs() const { return kind_ == SectorRuns ? runs_ : nullptr; }

  void save(ArchiveWriter& out) const;
  // Replaces this location by the stored one. 0x85670D04 for another version, 0x85670D03 for a
  // damaged record.
  ResultCode load(ArchiveReader& in);

 private:
  void reset();
  void copyFrom(const DataLocation& other);

  std::int32_t kind_ = NoLocation;
  union {
    std::int64_t value_;
    RunList* runs_;  // owned when kind_ is SectorRuns
  };
};

}  // namespace bravik
