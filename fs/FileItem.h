#pragma once
// A file found on a volume. Files live by value in their folder's list and have no parent
// pointer; besides its name (and the run list of a location that has one) a file owns no heap
// memory, because volumes hold millions of them.
#include <string>

#include "fs/FileEntry.h"
#include "fs/StoredChance.h"

namespace bravik {

struct FileItem : FileEntry {
  std::string name;
  std::uint64_t size = 0;
  std::uint8_t hiddenByFilter = 0;  // set by the filter, never saved
  StoredChance chance;  // set under the shared TreeLock (see StoredChance.h)

  // byte 1, the entry record, name, chance (one byte), size.
  void save(ArchiveWriter& out) const;
  ResultCode load(ArchiveReader& in);
};

}  // namespace bravik
