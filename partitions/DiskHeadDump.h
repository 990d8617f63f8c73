#pragma once
// The diagnostic dump of a disk's head, written for support when a search finds nothing: the
// MBR, the first sector of every partition it lists, and sectors 63 to 149. Layout
// (little-endian): version 768 (32-bit), bytes per sector (32-bit), 0 (64-bit); sector 0 when it
// reads; per MBR entry with a non-zero start whose sector reads, that sector then the 64-bit
// values 0x5B5B5B5B and 0; the 64-bit values 0x5A5A5A5A and 0; sectors 63, 64, ... 149 while
// they read; the 64-bit values 0x58585858 and 0.
#include <string>

#include "base/ResultCode.h"
#include "io/DiskSource.h"

namespace bravik {

// Writes the dump of the disk `source` has open to `path`. Returns 0 or the file's error (a
// sector that does not read only ends its part of the dump).
ResultCode DumpDiskHead(DiskSource& source, const std::string& path);

}  // namespace bravik
