#pragma once
// Descriptor of a physical disk, with the partitions found on it: the found list (searches and
// the table walk of a search) and the table list (the device list's table walk), both guarded by
// the disk's lock.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "io/SourceInfo.h"
#include "partitions/PartitionInfo.h"

namespace bravik {

// Told about each partition admitted while the scan was not cancelled (the partition-search
// window adds it to its tree live).
using AdmittedPartitionTarget = std::function<void(const Ref<PartitionInfo>&)>;

// What became of a candidate offered to a disk's found list.
struct Admission {
  enum class Outcome {
    Refused,    // the admission probe dropped it
    Duplicate,  // an equal record was stored already; the flags were merged into it
    Added,      // `stored` is the new record
  } outcome = Outcome::Refused;
  Ref<PartitionInfo> stored;
};

// How a candidate is offered: with `strict` an equal record must also have the same length;
// with `needsVolumeCheck` the analyser's volume check must find the file system's own structures
// (quality bits), not only open the volume; a candidate admitted in place of `replaces` (a
// stored record that an earlier, weaker hint produced) takes that record's place and flags.
struct AdmissionRules {
  bool strict = true;
  bool needsVolumeCheck = false;
  const PartitionInfo* replaces = nullptr;
};

class DiskInfo final : public SourceInfo {
 public:
  DiskInfo() = default;
  DiskInfo(std::uint32_t number, std::string name) : number_(number), name_(std::move(name)) {}

  SourceKind Kind() const override { return SourceKind::Disk; }
  std::uint32_t FileSystemHint() const override { return 0; }
  std::string DisplayName() override { return name_; }
  int IconIndex() const override { return -1; }
  char DriveLetter() const override { return '0'; }
  Ref<SourceInfo> Clone() const override;
  Ref<SectorSource> CreateSource() override;
  void Save(ArchiveWriter& out) const override;
  ResultCode Load(ArchiveReader& in) override;

  // Admits `candidate` after the admission probe: a record equal to one already found (same
  // kind, start, cluster factor and, for NTFS, MFT cluster; with `strict` also the same length)
  // only merges its flags into that record and gives null; otherwise a copy is appended and
  // returned, and `target` is told unless `cancel` is set.
  Ref<PartitionInfo> AddFound(const PartitionInfo& candidate, bool strict,
                              const std::atomic<bool>* cancel = nullptr,
                              const AdmittedPartitionTarget& target = {});
  // AddFound with every rule and the outcome told apart.
  Admission Admit(const PartitionInfo& candidate, const AdmissionRules& rules,
                  const std::atomic<bool>* cancel = nullptr,
                  const AdmittedPartitionTarget& target = {});
  // Merges a record read back from storage, without the admission probe and without telling
  // anyone: an equal record (strict matching) takes its flags; true when it was added.
  bool MergeFound(const PartitionInfo& record);
  // Takes `record` out of the found list (a hint that later evidence disproved); false when it
  // is not there.
  bool RemoveFound(const PartitionInfo* record);
  // Orders the found list by descending confidence, then start, then length.
  void SortFound();

  std::vector<Ref<PartitionInfo>> Found() const;
  std::vector<Ref<PartitionInfo>> Table() const;
  void SetTable(std::vector<Ref<PartitionInfo>> partitions);
  void ClearFound();

  std::uint32_t number() const { return number_; }
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

 private:
  std::uint32_t number_ = 0;
  mutable std::mutex lock_;
  std::vector<Ref<PartitionInfo>> found_;
  std::vector<Ref<PartitionInfo>> table_;
  std::string name_;
};

}  // namespace bravik
