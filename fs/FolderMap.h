#pragma once
// The map from folder id to folder. Pseudo-folders have negative ids (as 32-bit values): -2
// metafiles, -3 recycle-bin entries, -16 files found by type and its group sub-folders.
// Every operation takes the map's own lock; a folder handed out stays valid until released.
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "base/RefCounted.h"
#include "fs/FolderItem.h"

namespace bravik {

inline constexpr std::uint32_t kMetafilesFolderId = static_cast<std::uint32_t>(-2);
inline constexpr std::uint32_t kRecycleFolderId = static_cast<std::uint32_t>(-3);
inline constexpr std::uint32_t kFoundByTypeFolderId = static_cast<std::uint32_t>(-16);

class FolderMap {
 public:
  FolderMap() = default;
  FolderMap(const FolderMap&) = delete;
  FolderMap& operator=(const FolderMap&) = delete;
  ~FolderMap() { clear(); }

  // The folder with an added reference, or null.
  Ref<FolderItem> find(std::uint32_t id) const;
  // Stores `folder` under `id` (adding a reference); a different folder stored there is released.
  void insert(std::uint32_t id, const Ref<FolderItem>& folder);
  // Erases `id` when it holds exactly `folder`.
  void remove(std::uint32_t id, const FolderItem* folder);
  void clear();
  std::size_t count() const;
  // Every folder, each with an added reference, in ascending id order.
  std::vector<Ref<FolderItem>> all() const;

  // int32 300; per folder in ascending id order byte 1, uint32 id, the folder; then byte 0.
  void save(ArchiveWriter& out) const;
  // Clears the map, then loads folders until the end mark. A damaged folder ends the load with
  // its code; what was loaded before stays.
  ResultCode load(ArchiveReader& in);

 private:
  mutable std::mutex lock_;
  std::map<std::uint32_t, FolderItem*> folders_;  // each holds one reference
};

}  // namespace bravik
