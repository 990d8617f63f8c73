#pragma once
// What files and folders found on a volume have in common: an id, the deleted mark, where the
// data lies and two times (FILETIME: 100-ns units since 1601-01-01 UTC).
#include <cstdint>

#include "base/ResultCode.h"
#include "fs/DataLocation.h"
#include "io/Archive.h"

namespace bravik {

struct FileEntry {
  std::uint32_t id = 0xFFFFFFFFu;
  std::uint8_t deleted = 0;  // 1: not part of the live file system
  DataLocation location;
  std::uint64_t creation = 0;
  std::uint64_t modification = 0;

  // byte 1, id, deleted, creation, modification, location.
  void saveEntry(ArchiveWriter& out) const;
  ResultCode loadEntry(ArchiveReader& in);
};

}  // namespace bravik
