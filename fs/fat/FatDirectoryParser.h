#pragma once
// Reads the entries of one directory cluster (or of the fixed root) in order, assembling long
// names across entries and clusters with the walk's LongNameState, and hands every file and
// subdirectory found to the caller, deleted ones included.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "fs/fat/LongNameState.h"

namespace bravik {

struct FatEntryInfo {
  std::string name;  // the long name when there is one, else the short name (UTF-8)
  bool directory = false;
  bool deleted = false;  // the entry's own deleted mark
  std::uint32_t firstCluster = 0;
  std::uint32_t size = 0;
  std::uint64_t creation = 0;  // FILETIME
  std::uint64_t modification = 0;
};

enum class FatParseEnd {
  ClusterDone,     // the entries of this cluster are read; the directory goes on
  DirectoryEnded,  // an unusable entry (or the caller) ended the directory
};

// Parses the 32-byte entries of `data`. `onEntry` returns false to end the directory.
FatParseEnd parseDirectoryEntries(const std::uint8_t* data, std::size_t size, LongNameState& names,
                                  std::uint32_t highestCluster, std::uint32_t mask,
                                  const std::function<bool(const FatEntryInfo&)>& onEntry);

// The short name of an entry: the name bytes and, when there is one, "." and the extension,
// each without trailing blanks and in lower case when the entry's case flags say so, in UTF-8.
// A deleted entry's lost first byte becomes `deletedFirst`.
std::string fatShortName(const std::uint8_t* entry, char16_t deletedFirst);

// A long name's extension shorter than the short name's is taken for a truncated one and
// replaced by the short name's (dot included, at most 4 characters).
std::string repairExtension(const std::string& longName, const std::string& shortName);

}  // namespace bravik
