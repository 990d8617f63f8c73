#pragma once
// The folder tree as a session keeps it: one record per item in depth-first pre-order (an item,
// its children, then its next sibling): uint16 depth (1 for top-level items, the parent's depth
// plus 1 for children), uint32 folder id (the item's parameter), byte image, byte selected image,
// string text. The list ends with the 32-bit value 0, which a reader meets as two depths of 0.
#include "base/ResultCode.h"
#include "base/TreeWindow.h"
#include "fs/FolderMap.h"
#include "io/Archive.h"

namespace bravik {

// An item's text is kept up to this many characters (UTF-8 sequences are never split).
inline constexpr std::size_t kSessionTreeTextLimit = 259;

// Writes the records of every item of `tree`, then the end mark. kTreeItemUnreadable when an
// item cannot be read.
ResultCode saveTreeRecords(ArchiveWriter& out, const TreeWindow& tree);

// Reads the records into `tree` (items inserted last under their parent and bound to their
// folders). A record whose folder is not in `folders` makes no item; the records below it go
// under the item made last at its depth. kSessionTreeOrder for a first depth other than 1, a
// depth more than one below the current one, or children of no item; kTreeItemFailed when an
// item cannot be inserted; rc::ArchiveFormat when the records end early.
ResultCode loadTreeRecords(ArchiveReader& in, TreeWindow& tree, FolderMap& folders);

}  // namespace bravik
