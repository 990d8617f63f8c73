/*
 * Keeps one DiskInfo per disk number in a process-wide map under its own lock; lookups create
 * entries on demand, and a merge copies one entry's found records into another disk.
 */
#include "partitions/KnownPartitions.h"

#include <map>
#include <mutex>

namespace bravik {

namespace {

std::mutex& storeLock() {
  static std::mutex lock;
  return lock;
}

std::map<std::uint32_t, Ref<DiskInfo>>& store() {
  static std::map<std::uint32_t, Ref<DiskInfo>> disks;
  return disks;
}

}  // namespace

Ref<DiskInfo> knownPartitionsOf(std::uint32_t number) {
  std::lock_guard<std::mutex> hold(storeLock());
  // operator[] inserts a null entry for an unseen number, which is filled here with an empty disk.
  Ref<DiskInfo>& disk = store()[number];
  if (!disk) disk = makeRef<DiskInfo>(number, "");
  return disk;
}

void mergeKnownPartitions(DiskInfo& disk) {
  Ref<DiskInfo> known;
  {
    std::lock_guard<std::mutex> hold(storeLock());
    const auto it = store().find(disk.number());
    if (it == store().end()) return;
    known = it->second;
  }
  for (const Ref<PartitionInfo>& p : known->Found()) disk.MergeFound(*p);
}

void forgetKnownPartitions() {
  std::lock_guard<std::mutex> hold(storeLock());
  store().clear();
}

}  // namespace bravik
