/*
 * Holds a folder's files and tree bindings and stores them. Files are appended to a deque, looked
 * up linearly by id, and saved after the folder's entry record. The binding keeps one item in a
 * plain field and switches to a vector once a second item is bound.
 */
#include "fs/FolderItem.h"

#include <algorithm>

namespace bravik {

namespace {
constexpr std::uint8_t kRecordVersion = 1;
// The smallest stored file record: version, entry (1 + 4 + 1 + 8 + 8), the shortest location
// (12 bytes: runs with no list), an empty name, chance, size. A count that the bytes left cannot
// hold is damage.
constexpr std::size_t kMinFileRecord = 1 + 22 + 12 + 1 + 1 + 8;
}  // namespace

void FolderItem::addFile(std::uint32_t fileId, DataLocation fileLocation, std::string fileName,
                         std::uint64_t fileSize, std::uint64_t creationTime,
                         std::uint64_t modificationTime, bool isDeleted) {
  // Appending to a deque keeps references to the files already in it valid.
  FileItem& file = files_.emplace_back();
  file.id = fileId;
  file.location = std::move(fileLocation);
  file.name = std::move(fileName);
  file.size = fileSize;
  file.creation = creationTime;
  file.modification = modificationTime;
  file.deleted = isDeleted ? 1 : 0;
  file.chance = ChanceUnknown;
}

FileItem* FolderItem::findFile(std::uint32_t fileId) {
  // A linear scan; with duplicate ids the first file wins.
  auto it = std::find_if(files_.begin(), files_.end(),
                         [fileId](const FileItem& f) { return f.id == fileId; });
  return it == files_.end() ? nullptr : &*it;
}

bool FolderItem::setChance(std::uint32_t fileId, std::int32_t value) {
  FileItem* file = findFile(fileId);
  if (file) file->chance = static_cast<std::int8_t>(value);
  return file != nullptr;
}

bool FolderItem::hasDeletedFile() const {
  return std::any_of(files_.begin(), files_.end(), [](const FileItem& f) { return f.deleted != 0; });
}

void FolderItem::bind(TreeItem item) {
  std::lock_guard<std::mutex> hold(bindingLock_);
  if (!items_.empty()) {
    items_.push_back(item);
  } else if (single_ == 0) {
    single_ = item;
  } else {
    // Second binding: both items move to the vector and single_ is cleared, so from then on items_
    // alone holds the bindings.
    items_ = {single_, item};
    single_ = 0;
  }
}

void FolderItem::unbind(TreeItem item) {
  std::lock_guard<std::mutex> hold(bindingLock_);
  if (items_.empty()) {
    if (single_ == item) single_ = 0;
    return;
  }
  // Removal never moves the last item back to single_; a vector of one still counts as the one
  // item in singleItem.
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

bool FolderItem::isBoundTo(TreeItem item) const {
  std::lock_guard<std::mutex> hold(bindingLock_);
  // The item != 0 test keeps 0 from matching an empty single_.
  if (items_.empty()) return item != 0 && single_ == item;
  return std::find(items_.begin(), items_.end(), item) != items_.end();
}

std::vector<TreeItem> FolderItem::boundItems() const {
  std::lock_guard<std::mutex> hold(bindingLock_);
  if (!items_.empty()) return items_;
  if (single_ != 0) return {single_};
  return {};
}

TreeItem FolderItem::singleItem() const {
  std::lock_guard<std::mutex> hold(bindingLock_);
  if (items_.empty()) return single_;
  return items_.size() == 1 ? items_.front() : 0;
}

bool FolderItem::hasSingleBinding() const {
  std::lock_guard<std::mutex> hold(bindingLock_);
  // Also true when no item is bound, the case in which renameInPlace gives the folder a top-level
  // item.
  return items_.empty();
}

void FolderItem::save(ArchiveWriter& out) const {
  out.u8(kRecordVersion);
  saveEntry(out);
  out.i32(static_cast<std::int32_t>(files_.size()));
  for (const FileItem& file : files_) file.save(out);
}

ResultCode FolderItem::load(ArchiveReader& in) {
  std::uint8_t version = 0;
  if (!in.u8(version)) return rc::ArchiveFormat;
  if (version != kRecordVersion) return rc::UnsupportedVersion;
  const ResultCode entry = loadEntry(in);
  if (failed(entry)) return entry;
  std::int32_t count = 0;
  // The count is checked against the bytes left: 1000 files need at least 45000 bytes, so a
  // damaged count fails before the loop.
  if (!in.i32(count) || count < 0 || static_cast<std::uint64_t>(count) * kMinFileRecord > in.remaining())
    return rc::ArchiveFormat;
  for (std::int32_t i = 0; i < count; ++i) {
    FileItem& file = files_.emplace_back();
    const ResultCode result = file.load(in);
    if (failed(result)) {
      // The failing file is dropped, so the list holds only fully loaded files; those loaded
      // before it stay.
      files_.pop_back();
      return result;
    }
  }
  return rc::Ok;
}

}  // namespace bravik
