/*
 * Finds the next tree item whose text, or one of whose folder's files, matches a query. The walk
 * goes depth first from a start item, wraps to the first top-level item and passes over items in
 * the scope's hidden set. A folder's files are read under the shared tree lock, and only while
 * that folder is examined. The folder the file list shows is handed to the list's own callback
 * instead.
 */
#include "fs/NameSearch.h"

#include "fs/NameMatch.h"

namespace bravik {

namespace {

// Longest item text looked at.
constexpr std::size_t kMaxText = 1024;

// A null hidden set means the filter hides no item.
bool isHidden(const NameSearchScope& scope, TreeItem item) {
  return scope.hidden && scope.hidden->count(item) != 0;
}

TreeItem shownSibling(const NameSearchScope& scope, TreeItem item) {
  TreeItem next = scope.tree.nextSibling(item);
  while (next != 0 && isHidden(scope, next)) next = scope.tree.nextSibling(next);
  return next;
}

TreeItem shownChild(const NameSearchScope& scope, TreeItem item) {
  TreeItem child = scope.tree.firstChild(item);
  // A hidden first child is replaced by its first shown sibling, so a folder whose children are
  // all hidden counts as having none.
  return child != 0 && isHidden(scope, child) ? shownSibling(scope, child) : child;
}

// The item after `item` in depth-first order, wrapping round to the first top-level item.
TreeItem nextItem(const NameSearchScope& scope, TreeItem item) {
  if (TreeItem child = shownChild(scope, item)) return child;
  // After the last item of a subtree the walk climbs until an ancestor has a shown next sibling;
  // the climb ends when parent() gives 0.
  for (TreeItem at = item; at != 0; at = scope.tree.parent(at)) {
    if (TreeItem sibling = shownSibling(scope, at)) return sibling;
  }
  // Wrapping round keeps the search going past the end of the tree and back towards the start
  // item.
  return shownChild(scope, kTreeRoot);
}

// The first file of the item's folder that matches, by name; false when none does.
bool matchingFile(const NameSearchScope& scope, const NameSearchQuery& query, TreeItem item,
                  std::string& name) {
  // The item's parameter is the folder's key in the map; an item with no folder there has no files
  // to match.
  const Ref<FolderItem> folder = scope.folders.find(static_cast<std::uint32_t>(scope.tree.itemParam(item)));
  if (!folder) return false;
  SharedTreeLock hold(scope.lock);
  for (const FileItem& file : folder->files()) {
    if (file.hiddenByFilter || (query.deletedOnly && !file.deleted)) continue;
    if (matchName(file.name, query.text, query.wholeWord, query.matchCase)) {
      // The name is copied while the shared lock is still held.
      name = file.name;
      return true;
    }
  }
  return false;
}

}  // namespace

NameSearchHit searchByName(const NameSearchScope& scope, const NameSearchQuery& query,
                           TreeItem start, const std::atomic<bool>& cancel) {
  NameSearchHit hit;
  // A missing or filtered-out start item falls back to the first shown top-level item.
  if (start == 0 || isHidden(scope, start)) start = shownChild(scope, kTreeRoot);
  if (start == 0 || query.text.empty()) return hit;
  bool skipText = query.continueAfterStart;
  TreeItem item = start;
  // The cancel flag is checked once per item, and the item cap bounds the walk even if it never
  // returns to the start.
  for (std::size_t looked = 0; looked < kMaxSearchedItems && !cancel.load(); ++looked) {
    if (!skipText) {
      std::string text = scope.tree.itemText(item);
      // Only the first 1024 bytes of an item's text are matched.
      if (text.size() > kMaxText) text.resize(kMaxText);
      int image = 0, selectedImage = 0;
      scope.tree.itemImages(item, image, selectedImage);
      // Only these two images count as a deleted folder for the deleted-only rule.
      const bool deleted = image == ImageDeletedLike2 || image == ImageDeletedFolder;
      if ((!query.deletedOnly || deleted) &&
          matchName(text, query.text, query.wholeWord, query.matchCase)) {
        hit.found = true;
        hit.folder = item;
        return hit;
      }
    }
    // Only the first item can skip its text: every later item is matched in full.
    skipText = false;
    // Without a callback, the shown folder's files are matched like any other folder's.
    if (item == scope.listFolder && scope.selectNextInList) {
      if (scope.selectNextInList()) {
        hit.found = true;
        hit.folder = item;
        return hit;
      }
    } else if (matchingFile(scope, query, item, hit.fileName)) {
      hit.found = true;
      hit.folder = item;
      hit.fileToSelect = true;
      return hit;
    }
    item = nextItem(scope, item);
    // Returning to the start item means every shown item was looked at once; 0 means no shown item
    // is left to visit.
    if (item == start || item == 0) break;
  }
  return hit;
}

}  // namespace bravik
