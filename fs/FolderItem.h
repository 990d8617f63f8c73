#pragma once
// A folder found on a volume: its entry, the files found in it (in the order they were found)
// and the folder tree items that show it. Folders are shared (reference counted): the folder map
// holds one reference and every lookup hands out another.
//
// The file list is written only under the exclusive TreeLock and read under the shared one;
// callers take the lock. A file's chance is the one exception: it is atomic and set under the
// shared lock. The tree binding has its own small lock.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "base/TreeWindow.h"
#include "fs/FileItem.h"

namespace bravik {

class FolderItem final : public RefCounted, public FileEntry {
 public:
  explicit FolderItem(std::uint32_t folderId) { id = folderId; }

  // --- Files (callers hold the TreeLock as said above) ---
  void addFile(std::uint32_t fileId, DataLocation location, std::string name, std::uint64_t size,
               std::uint64_t creationTime, std::uint64_t modificationTime, bool isDeleted);
  const std::deque<FileItem>& files() const { return files_; }
  std::deque<FileItem>& files() { return files_; }
  FileItem* findFile(std::uint32_t fileId);
  // Needs only the shared lock.
  bool setChance(std::uint32_t fileId, std::int32_t chance);
  bool hasDeletedFile() const;

  // --- Entry ---
  void setTimes(std::uint64_t creationTime, std::uint64_t modificationTime) {
    creation = creationTime;
    modification = modificationTime;
  }
  void setDeleted(bool isDeleted) { deleted = isDeleted ? 1 : 0; }
  // A placeholder (NoLocation) becomes a resolved folder: kind 0, value -1.
  void markResolved() {
    if (location.kind() == NoLocation) location = DataLocation(AnalyserLocation0, -1);
  }

  // --- Tree binding ---
  void bind(TreeItem item);
  void unbind(TreeItem item);
  bool isBoundTo(TreeItem item) const;
  std::vector<TreeItem> boundItems() const;
  // The one item that shows the folder; 0 when there is none or several.
  TreeItem singleItem() const;
  bool hasSingleBinding() const;

  // byte 1, the entry record, int32 file count, the files. The binding is not saved.
  void save(ArchiveWriter& out) const;
  ResultCode load(ArchiveReader& in);

 private:
  std::deque<FileItem> files_;
  mutable std::mutex bindingLock_;
  // One item while `items_` is empty and `single_` set; several in `items_`.
  TreeItem single_ = 0;
  std::vector<TreeItem> items_;
};

}  // namespace bravik
