#pragma once
// The folders and files an analysis found, walked for printing: every folder as the tree shows
// it (depth first, in the tree's order) followed by its files in the order they were found.
// Paths join the tree texts from the top-level item with "/". Entries are handed out one at a
// time, so that listing a volume of millions of files needs no copy of the whole listing.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "base/TreeWindow.h"
#include "fs/DataLocation.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"

namespace bravik::cli {

struct FoundEntry {
  std::string path;
  std::string name;
  bool folder = false;
  std::uint64_t size = 0;
  bool deleted = false;
  std::uint64_t created = 0;   // FILETIME
  std::uint64_t modified = 0;  // FILETIME
  std::uint32_t folderId = 0;  // a file's folder, or the folder itself
  std::uint32_t fileId = 0;    // files only
  DataLocation location;
};

// Calls `visit` for every entry. A folder's files are copied under the shared tree lock and
// visited after it is released, so `visit` may take the lock itself. Items in `hidden` (with
// everything below them) and files hidden by the filter are passed over.
void forEachEntry(const TreeWindow& tree, const FolderMap& folders, TreeLock& lock,
                  const std::function<void(const FoundEntry&)>& visit,
                  const std::unordered_set<TreeItem>* hidden = nullptr);

// "YYYY-MM-DDTHH:MM:SSZ" of a FILETIME; empty for 0.
std::string isoTime(std::uint64_t filetime);

}  // namespace bravik::cli
