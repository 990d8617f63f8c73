/*
 * Walks the analysis tree depth first with an explicit stack, turning each folder item and the
 * unhidden files of its FolderItem into FoundEntry values that are passed to a callback, and
 * formats FILETIME stamps as UTC text. The tree window gives structure and names, the folder map
 * gives the file data behind each item's parameter, and the tree lock guards that data only while
 * it is copied.
 */
#include "cli/FoundEntries.h"

#include <ctime>
#include <utility>
#include <vector>

namespace bravik::cli {

void forEachEntry(const TreeWindow& tree, const FolderMap& folders, TreeLock& lock,
                  const std::function<void(const FoundEntry&)>& visit,
                  const std::unordered_set<TreeItem>* hidden) {
  // (item, its path); a stack so that deep trees need no recursion. Children are pushed in
  // reverse so that they come out in the tree's order.
  std::vector<std::pair<TreeItem, std::string>> pending;
  std::vector<TreeItem> level;
  // Collects the unhidden children first and then pushes them backwards, so the first child ends
  // on top; a hidden child is never pushed, which also drops its whole subtree.
  auto pushChildren = [&](TreeItem parent, const std::string& prefix) {
    level.clear();
    for (TreeItem c = tree.firstChild(parent); c != 0; c = tree.nextSibling(c))
      if (!hidden || hidden->count(c) == 0) level.push_back(c);
    for (auto it = level.rbegin(); it != level.rend(); ++it)
      pending.emplace_back(*it, prefix.empty() ? tree.itemText(*it) : prefix + "/" + tree.itemText(*it));
  };
  pushChildren(kTreeRoot, {});
  std::vector<FoundEntry> files;
  while (!pending.empty()) {
    auto [item, path] = std::move(pending.back());
    pending.pop_back();
    // The item's parameter is the folder id; an id the map does not know still yields a folder
    // entry, with no times and no files.
    const auto folderId = static_cast<std::uint32_t>(tree.itemParam(item));
    FoundEntry folderEntry;
    folderEntry.path = path;
    folderEntry.name = tree.itemText(item);
    folderEntry.folder = true;
    folderEntry.folderId = folderId;
    // Reused for every folder; the entries are copies, so visit sees them after the lock is
    // released.
    files.clear();
    if (Ref<FolderItem> folder = folders.find(folderId)) {
      SharedTreeLock hold(lock);
      folderEntry.deleted = folder->deleted != 0;
      folderEntry.created = folder->creation;
      folderEntry.modified = folder->modification;
      for (const FileItem& file : folder->files()) {
        if (file.hiddenByFilter) continue;
        FoundEntry& entry = files.emplace_back();
        entry.path = path + "/" + file.name;
        entry.name = file.name;
        entry.size = file.size;
        entry.deleted = file.deleted != 0;
        entry.created = file.creation;
        entry.modified = file.modification;
        entry.folderId = folderId;
        entry.fileId = file.id;
        entry.location = file.location;
      }
    }
    visit(folderEntry);
    for (const FoundEntry& file : files) visit(file);
    pushChildren(item, path);
  }
}

std::string isoTime(std::uint64_t filetime) {
  if (filetime == 0) return {};
  constexpr std::int64_t kUnixEpochInFiletimeSeconds = 11644473600;
  // FILETIME counts 100-nanosecond steps from 1601, so dividing by 10,000,000 gives seconds and
  // subtracting the offset moves them to the Unix epoch; for example, 116444736000000000 gives 0,
  // printed as 1970-01-01T00:00:00Z.
  const std::int64_t seconds = static_cast<std::int64_t>(filetime / 10000000) - kUnixEpochInFiletimeSeconds;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  if (!gmtime_r(&t, &utc)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace bravik::cli
