/*
 * Keeps the id-to-folder map under one mutex, with the map holding one reference per folder:
 * insert adds it, and remove, clear and replacement release it. Save writes folders in ascending
 * id order between a version and an end mark, and load rebuilds them through insert.
 */
#include "fs/FolderMap.h"

namespace bravik {

namespace {
constexpr std::int32_t kMapVersion = 300;
}

Ref<FolderItem> FolderMap::find(std::uint32_t id) const {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = folders_.find(id);
  // The reference is added under the lock, so the folder survives a removal that follows.
  return it == folders_.end() ? Ref<FolderItem>() : Ref<FolderItem>::share(it->second);
}

void FolderMap::insert(std::uint32_t id, const Ref<FolderItem>& folder) {
  if (!folder) return;
  std::lock_guard<std::mutex> hold(lock_);
  // The reference is added first, so inserting the same folder again under its id nets one add and
  // one release.
  folder->AddRef();
  auto [it, added] = folders_.emplace(id, folder.get());
  if (!added) {
    it->second->Release();
    it->second = folder.get();
  }
}

void FolderMap::remove(std::uint32_t id, const FolderItem* folder) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto it = folders_.find(id);
  // Comparing the pointer keeps a stale remove from dropping a newer folder stored under the same
  // id.
  if (it == folders_.end() || it->second != folder) return;
  it->second->Release();
  folders_.erase(it);
}

void FolderMap::clear() {
  std::lock_guard<std::mutex> hold(lock_);
  for (auto& [id, folder] : folders_) folder->Release();
  folders_.clear();
}

std::vector<Ref<FolderItem>> FolderMap::all() const {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<Ref<FolderItem>> folders;
  folders.reserve(folders_.size());
  for (const auto& [id, folder] : folders_) folders.push_back(Ref<FolderItem>::share(folder));
  return folders;
}

std::size_t FolderMap::count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return folders_.size();
}

void FolderMap::save(ArchiveWriter& out) const {
  std::lock_guard<std::mutex> hold(lock_);
  out.i32(kMapVersion);
  for (const auto& [id, folder] : folders_) {
    out.u8(1);
    out.u32(id);
    folder->save(out);
  }
  out.u8(0);
}

ResultCode FolderMap::load(ArchiveReader& in) {
  std::int32_t version = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kMapVersion) return rc::UnsupportedVersion;
  clear();
  for (;;) {
    std::uint8_t more = 0;
    if (!in.u8(more)) return rc::ArchiveFormat;
    if (more == 0) return rc::Ok;
    std::uint32_t id = 0;
    if (!in.u32(id)) return rc::ArchiveFormat;
    auto folder = makeRef<FolderItem>(id);
    // A folder enters the map only after it has loaded fully; the failing one is never inserted.
    const ResultCode result = folder->load(in);
    if (failed(result)) return result;
    insert(id, folder);
  }
}

}  // namespace bravik
