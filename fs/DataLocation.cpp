/*
 * A location holds either a plain number or, for SectorRuns, a heap RunList it owns, with deep
 * copies and moves that leave the source as NoLocation. The record is int32 300 and int32 kind.
 * Then comes either the value as uint64, or an int32 saying whether a run list follows, then that
 * list's own record.
 */
#include "fs/DataLocation.h"

#include <utility>

namespace bravik {

namespace {
constexpr std::int32_t kLocationVersion = 300;
}

DataLocation::DataLocation(std::unique_ptr<RunList> runs) : kind_(SectorRuns) {
  // release hands the list over; reset deletes it.
  runs_ = runs.release();
}

DataLocation::DataLocation(const DataLocation& other) { copyFrom(other); }

DataLocation::DataLocation(DataLocation&& other) noexcept : kind_(other.kind_) {
  value_ = other.value_;
  other.kind_ = NoLocation;
  // The source becomes NoLocation with value -1, so a later reset of it deletes nothing.
  other.value_ = -1;
}

DataLocation& DataLocation::operator=(const DataLocation& other) {
  // Without this check, reset would delete the runs that copyFrom then reads.
  if (this != &other) {
    reset();
    copyFrom(other);
  }
  return *this;
}

DataLocation& DataLocation::operator=(DataLocation&& other) noexcept {
  if (this != &other) {
    reset();
    kind_ = other.kind_;
    value_ = other.value_;
    other.kind_ = NoLocation;
    other.value_ = -1;
  }
  return *this;
}

void DataLocation::reset() {
  if (kind_ == SectorRuns) delete runs_;
  kind_ = NoLocation;
  value_ = -1;
}

void DataLocation::copyFrom(const DataLocation& other) {
  kind_ = other.kind_;
  if (kind_ == SectorRuns)
    runs_ = other.runs_ ? new RunList(*other.runs_) : nullptr;
  else
    value_ = other.value_;
}

void DataLocation::save(ArchiveWriter& out) const {
  out.i32(kLocationVersion);
  out.i32(kind_);
  if (kind_ != SectorRuns) {
    // The signed value is stored as its 64-bit pattern, so -1 comes back as -1 through load's
    // cast.
    out.u64(static_cast<std::uint64_t>(value_));
    return;
  }
  out.i32(runs_ ? 1 : 0);
  if (runs_) runs_->save(out);
}

ResultCode DataLocation::load(ArchiveReader& in) {
  std::int32_t version = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kLocationVersion) return rc::UnsupportedVersion;
  // Reset only after the version matches, so a wrong version leaves the object unchanged.
  reset();
  std::int32_t kind = 0;
  if (!in.i32(kind)) return rc::ArchiveFormat;
  if (kind != SectorRuns) {
    std::uint64_t value = 0;
    if (!in.u64(value)) return rc::ArchiveFormat;
    kind_ = kind;
    value_ = static_cast<std::int64_t>(value);
    return rc::Ok;
  }
  std::int32_t attached = 0;
  if (!in.i32(attached)) return rc::ArchiveFormat;
  kind_ = SectorRuns;
  // Null until the list loads, so a failed RunList load leaves a run location with no list, and
  // the unique_ptr frees the partial one.
  runs_ = nullptr;
  if (attached == 0) return rc::Ok;
  auto runs = std::make_unique<RunList>();
  const ResultCode result = runs->load(in);
  if (failed(result)) return result;
  runs_ = runs.release();
  return rc::Ok;
}

}  // namespace bravik
