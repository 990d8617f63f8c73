#pragma once
// The search by name over the folder tree: from a start item, depth first through the tree
// (first child; else next sibling; else the next sibling of the nearest ancestor that has one;
// after the last item the walk goes on with the first), until it comes back to the start item
// or is cancelled. An item is a hit when its text matches (with deleted-only, only a deleted
// folder's); else the files of its folder are looked at in order, skipping those the filter
// hides and, with deleted-only, existing ones. The folder the file list shows asks the list
// itself, which goes on after its focused row. Items the filter hides are passed over.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>

#include "base/TreeWindow.h"
#include "fs/FolderMap.h"
#include "fs/TreeLock.h"

namespace bravik {

struct NameSearchQuery {
  std::string text;
  bool wholeWord = false;
  bool matchCase = false;
  bool deletedOnly = false;
  // Find next: the start item's own text is not looked at, and the list goes on after its
  // focused row.
  bool continueAfterStart = false;
};

struct NameSearchHit {
  bool found = false;
  TreeItem folder = 0;  // the folder hit, or the folder of the file hit
  // A file of a folder other than the list's: the list selects it once it shows that folder.
  bool fileToSelect = false;
  std::string fileName;
};

struct NameSearchScope {
  const TreeWindow& tree;
  const FolderMap& folders;
  TreeLock& lock;
  TreeItem listFolder = 0;  // the folder the file list shows
  // Selects the next matching file of the list (after its focused row); true when one was.
  std::function<bool()> selectNextInList;
  const std::unordered_set<TreeItem>* hidden = nullptr;
};

// Items looked at, at most (far beyond any real tree).
inline constexpr std::size_t kMaxSearchedItems = std::size_t{1} << 26;

NameSearchHit searchByName(const NameSearchScope& scope, const NameSearchQuery& query,
                           TreeItem start, const std::atomic<bool>& cancel);

}  // namespace bravik
