#pragma once
// A leaf record of an HFS-family catalog: its key (the parent folder's id and the entry's name)
// and what the listing needs of folder and file records. Thread records are recognised and not
// decoded further.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fs/hfs/HfsExtents.h"

namespace bravik::hfs {

enum CatalogType : std::uint16_t {
  FolderRecord = 1,
  FileRecord = 2,
  FolderThreadRecord = 3,
  FileThreadRecord = 4,
};

struct CatalogRecord {
  std::uint16_t type = 0;
  std::uint32_t parentId = 0;
  // UTF-8: HFS+ names as stored (decomposed UTF-16, a character 0 read as a space), classic
  // names from Mac OS Roman; control characters become "?" and "/" becomes ":" (the character
  // the HFS family stores for a ":" in a name, and which it shows as "/").
  std::string name;
  std::uint32_t id = 0;  // the folder id, or the file's own id
  std::uint64_t creation = 0;      // FILETIME
  std::uint64_t modification = 0;  // FILETIME
  std::uint64_t dataSize = 0;
  ExtentRecord dataExtents;
  // HFS+ hard link (a file of type "hlnk" by "hfs+"): the number of the indirect node file
  // "iNode<number>" that holds the content; 0 for any other record.
  std::uint32_t linkNode = 0;
};

// Decodes the record of `length` bytes at `bytes`; false when its key or its body does not fit
// (which ends the node for a walker). `plus` selects HFS+ (and HFSX) over classic HFS.
bool parseCatalogRecord(const std::uint8_t* bytes, std::size_t length, bool plus,
                        CatalogRecord& out);

// The number N of a file named "iNodeN" (an indirect node file, which the hard links to it
// name), else 0.
std::uint32_t indirectNodeNumber(const std::string& name);

// A date of the HFS family (seconds since 1904-01-01) as a FILETIME.
inline std::uint64_t hfsDateToFileTime(std::uint32_t seconds) {
  return (static_cast<std::uint64_t>(seconds) + 9561628800ull) * 10000000ull;
}

}  // namespace bravik::hfs
