/*
 * Keeps a disk's table partitions and found partitions under one mutex and decides which
 * candidates join the found list. Admit runs the installed admission probe on a copy of the
 * candidate outside the lock. Then, under the lock, it replaces a named entry, merges into a
 * matching entry or appends. The target callback runs after the lock is released. MergeFound
 * applies the same matching to records read back from a file, without the probe.
 */
#include "partitions/DiskInfo.h"

#include <algorithm>

#include "io/DiskSource.h"
#include "base/Endian.h"
#include "partitions/AdmissionProbe.h"

namespace bravik {

namespace {

// Kind, start and cluster factor must agree, and when strict the sector count too. For NTFS, the
// MFT cluster (offset 0x30 of the boot copies, as IsNtfsBoot reads it) must also match.
bool sameVolume(const PartitionInfo& a, const PartitionInfo& b, bool strict) {
  if (a.fsKind() != b.fsKind() || a.start() != b.start()) return false;
  if (strict && a.count() != b.count()) return false;
  if (a.clusterFactor() != b.clusterFactor()) return false;
  if (a.fsKind() == FsNtfs && le64(a.bootCopy().data() + 0x30) != le64(b.bootCopy().data() + 0x30))
    return false;
  return true;
}

}  // namespace

Ref<SourceInfo> DiskInfo::Clone() const {
  auto copy = makeRef<DiskInfo>(number_, name_);
  // The new descriptor is made before locking; only the two list copies need the lock.
  std::lock_guard<std::mutex> hold(lock_);
  copy->found_ = found_;
  copy->table_ = table_;
  return copy;
}

Ref<SectorSource> DiskInfo::CreateSource() {
  return makeRef<DiskSource>(Ref<SourceInfo>::share(this), number_);
}

void DiskInfo::Save(ArchiveWriter& out) const {
  out.u32(kDescriptorVersion);
  out.u32(number_);
}

ResultCode DiskInfo::Load(ArchiveReader& in) {
  std::uint32_t version = 0;
  if (!in.u32(version)) return rc::ArchiveFormat;
  if (version != kDescriptorVersion) return rc::UnsupportedVersion;
  in.u32(number_);
  return in.ok() ? rc::Ok : rc::ArchiveFormat;
}

Ref<PartitionInfo> DiskInfo::AddFound(const PartitionInfo& candidate, bool strict,
                                      const std::atomic<bool>* cancel,
                                      const AdmittedPartitionTarget& target) {
  AdmissionRules rules;
  rules.strict = strict;
  return Admit(candidate, rules, cancel, target).stored;
}

Admission DiskInfo::Admit(const PartitionInfo& candidate, const AdmissionRules& rules,
                          const std::atomic<bool>* cancel, const AdmittedPartitionTarget& target) {
  Admission result;
  // The probe may change what it is given, so it works on a copy and the caller's candidate stays
  // untouched.
  Ref<PartitionInfo> copy = candidate.ClonePartition();
  std::uint32_t quality = 0;
  if (!admissionProbe()(*copy, quality)) return result;
  // When the rules demand a volume check, a probe that reports no quality bits rejects the
  // candidate.
  if (rules.needsVolumeCheck && quality == 0) return result;
  copy->addFlags(quality);
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto replaced = std::find_if(found_.begin(), found_.end(), [&](const Ref<PartitionInfo>& p) {
      // rules.replaces names an entry by address; an address not in the list matches nothing and
      // falls through to the duplicate search.
      return p.get() == rules.replaces;
    });
    if (replaced != found_.end()) {
      // The replacement inherits the flags of the entry it replaces before taking its place.
      copy->addFlags((*replaced)->flags());
      *replaced = copy;
    } else {
      for (const Ref<PartitionInfo>& stored : found_) {
        if (!sameVolume(*stored, *copy, rules.strict)) continue;
        // A duplicate is not stored, but its evidence flags are added to the entry already held;
        // result.stored stays empty.
        if (copy->flags() != 0) stored->addFlags(copy->flags());
        result.outcome = Admission::Outcome::Duplicate;
        return result;
      }
      found_.push_back(copy);
    }
  }
  result.outcome = Admission::Outcome::Added;
  result.stored = copy;
  // The target is told only when the call was not cancelled. It runs outside the lock, since a
  // callback reaching this disk's locked methods would otherwise deadlock on the non-recursive
  // mutex.
  if (target && !(cancel && cancel->load())) target(copy);
  return result;
}

bool DiskInfo::MergeFound(const PartitionInfo& record) {
  Ref<PartitionInfo> copy = record.ClonePartition();
  // Records read from a file are given this disk's number before matching.
  copy->setDiskNumber(number_);
  std::lock_guard<std::mutex> hold(lock_);
  for (const Ref<PartitionInfo>& stored : found_) {
    // Always strict here: a different sector count makes a separate entry.
    if (!sameVolume(*stored, *copy, true)) continue;
    if (copy->flags() != 0) stored->addFlags(copy->flags());
    return false;
  }
  found_.push_back(copy);
  return true;
}

bool DiskInfo::RemoveFound(const PartitionInfo* record) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = std::find_if(found_.begin(), found_.end(),
                               [record](const Ref<PartitionInfo>& p) { return p.get() == record; });
  if (it == found_.end()) return false;
  found_.erase(it);
  return true;
}

void DiskInfo::SortFound() {
  std::lock_guard<std::mutex> hold(lock_);
  // Highest confidence first, then lower start, then smaller count; the sort is stable, so exact
  // ties keep their order.
  std::stable_sort(found_.begin(), found_.end(),
                   [](const Ref<PartitionInfo>& a, const Ref<PartitionInfo>& b) {
                     const int sa = a->ConfidenceScore(), sb = b->ConfidenceScore();
                     if (sa != sb) return sa > sb;
                     if (a->start() != b->start()) return a->start() < b->start();
                     return a->count() < b->count();
                   });
}

// Returns a copy, so callers can walk it while other threads admit partitions.
std::vector<Ref<PartitionInfo>> DiskInfo::Found() const {
  std::lock_guard<std::mutex> hold(lock_);
  return found_;
}

std::vector<Ref<PartitionInfo>> DiskInfo::Table() const {
  std::lock_guard<std::mutex> hold(lock_);
  return table_;
}

void DiskInfo::SetTable(std::vector<Ref<PartitionInfo>> partitions) {
  std::lock_guard<std::mutex> hold(lock_);
  table_ = std::move(partitions);
}

void DiskInfo::ClearFound() {
  std::lock_guard<std::mutex> hold(lock_);
  found_.clear();
}

}  // namespace bravik
