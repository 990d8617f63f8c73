#pragma once
// The partitions file: the partitions found on every disk, saved so that a long search need not
// be run again. Layout (little-endian): "QXPARTITIONS", version 1024 (16-bit), the disk count
// (32-bit), then per disk its number (32-bit), the block version 1024 (16-bit), the number again,
// the record count (32-bit) and the records. A record is written in version 771: variant,
// evidence flags, cluster factor, kind, sector size, start, count and the masked boot copy; the
// reader also takes versions 512 (cluster factor 8, no flags, unmasked copy), 768 (unmasked), 769
// and 770 (with the flags). The description is not stored; a record's disk is its disk entry's.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "base/ResultCode.h"
#include "partitions/DiskInfo.h"

namespace bravik {

inline constexpr std::uint16_t kPartitionsFileVersion = 1024;
inline constexpr std::uint32_t kPartitionsFileRecordVersion = 771;

// The bytes of a partitions file holding the found lists of `disks`, in order.
std::vector<std::uint8_t> encodePartitionsFile(const std::vector<Ref<DiskInfo>>& disks);

// Writes the found lists of `disks` to `path`. Returns 0 or the error of creating or writing the
// file; a file that could not be written whole is removed.
ResultCode SavePartitionsFile(const std::string& path, const std::vector<Ref<DiskInfo>>& disks);

// The disk that receives the records of the disk numbered `number`, or null to skip them.
using PartitionsFileTarget = std::function<DiskInfo*(std::uint32_t number)>;

// Reads a partitions file from memory, merging every record into the disk `target` names with
// the duplicate merge of the found list (no probe, nobody told). `added` counts the records that
// were new. Returns 0, or kPartitionsFileFormat for a file that is not a partitions file, is cut
// short or holds a version or kind not read; records merged before the fault stay merged.
ResultCode decodePartitionsFile(const std::uint8_t* bytes, std::size_t size,
                                const PartitionsFileTarget& target, std::uint32_t& added);

// decodePartitionsFile over the file at `path`; the error of opening or reading it otherwise.
ResultCode LoadPartitionsFile(const std::string& path, const PartitionsFileTarget& target,
                              std::uint32_t& added);

}  // namespace bravik
