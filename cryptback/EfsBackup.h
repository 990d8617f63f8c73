#pragma once
// The reader of an encrypted-file backup (".$efs"): the raw stream an encrypted NTFS file is
// saved as (see fs/ntfs/EfsRawStream.h for its layout), split into the key metadata (the file's
// $EFS attribute) and, per data stream, where its encrypted data lies in the backup.
//
// Everything is checked before it is used: block lengths against the bytes that remain, the
// segment header fields against each other, segment offsets against the data already seen, and
// the counts of streams and segments against fixed limits. A backup that breaks a rule is
// refused with the reason.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bravik::cryptback {

// One segment of a data stream: `padded` bytes at `at` in the backup, of which the first `size`
// belong to the stream.
struct EfsSegment {
  std::uint64_t at = 0;
  std::uint32_t size = 0;
  std::uint32_t padded = 0;
};

struct EfsStream {
  std::u16string name;  // empty for the file's main stream
  std::uint64_t size = 0;
  std::uint64_t padded = 0;
  std::vector<EfsSegment> segments;
};

struct EfsBackup {
  std::vector<std::uint8_t> metadata;  // the $EFS attribute's content
  std::vector<EfsStream> streams;
};

// Reads `length` bytes at `offset` of the backup into `out`; false when it cannot.
using BackupReader = std::function<bool(std::uint64_t offset, void* out, std::size_t length)>;

inline constexpr std::uint32_t kMaxMetadata = 0x10000;  // an extended attribute's limit
inline constexpr std::size_t kMaxStreams = 1024;

// Parses a backup of `size` bytes. False with `error` set when it is not a valid backup.
bool parseEfsBackup(std::uint64_t size, const BackupReader& read, EfsBackup& backup, std::string& error);

}  // namespace bravik::cryptback
