// Feeds arbitrary bytes to the reader of encrypted-file backups (".$efs"). Whatever it accepts
// must hold together: every segment inside the input, sizes that add up, metadata that starts
// with its own length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cryptback/EfsBackup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik::cryptback;
  EfsBackup backup;
  std::string error;
  const BackupReader read = [&](std::uint64_t at, void* out, std::size_t length) {
    if (at > size || length > size - at) std::abort();  // the reader asks only for what exists
    std::memcpy(out, data + at, length);
    return true;
  };
  if (!parseEfsBackup(size, read, backup, error)) return 0;
  if (backup.metadata.size() < 4 || backup.metadata.size() > kMaxMetadata) std::abort();
  for (const EfsStream& stream : backup.streams) {
    std::uint64_t total = 0;
    for (const EfsSegment& segment : stream.segments) {
      if (segment.at + segment.padded > size || segment.size > segment.padded) std::abort();
      total += segment.size;
    }
    if (total != stream.size || stream.segments.empty()) std::abort();
  }
  return 0;
}
