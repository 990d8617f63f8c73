#pragma once
// The block index of a compressed image: B + 1 little-endian 32-bit entries at byte 256, entry k
// the low 32 bits of the file offset where block k starts, entry B the offset after the last
// block. A file beyond 4 GiB is read by counting wraps: an entry smaller than its predecessor
// starts the next 4 GiB, so block k starts at (wraps at or before entry k) × 2^32 + entry k.
// Opening walks the whole index once to find the wraps; reading keeps a window of 1024 entries.
#include <array>
#include <cstdint>
#include <vector>

#include "base/ResultCode.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

class CompressedImageIndex {
 public:
  static constexpr std::uint64_t kStart = 256;
  static constexpr std::uint32_t kWindowEntries = 1024;

  enum class WalkResult { Ok, Unreadable, Short, TooManyWraps };

  // Walks the `entries` entries of `file`, in pieces of 2048, and records where they wrap. An
  // entry equal to its predecessor ends the walk, and so does an entry of 0 (an index never
  // written) once the file's size allows no further wrap; any other wrap beyond what the file's
  // size allows (one per 4 GiB) is TooManyWraps. Unreadable leaves the system error in `error`.
  WalkResult walk(platform::ReadOnlyDevice& file, std::uint64_t entries, ResultCode& error);

  // The file offset and stored length of block `block` (between 1 and `maxStored` bytes, starting
  // at or after `dataStart` and ending inside the file), or rc::ImageDamaged; a failed read of
  // the index gives the system error.
  ResultCode locate(platform::ReadOnlyDevice& file, std::uint64_t block, std::uint64_t dataStart,
                    std::uint32_t maxStored, std::uint64_t& offset, std::uint32_t& stored);

 private:
  ResultCode loadWindow(platform::ReadOnlyDevice& file, std::uint64_t first);

  std::vector<std::uint64_t> wraps_;  // the entry numbers that start a further 4 GiB, ascending
  std::uint64_t walked_ = 0;          // entries before the one that ended the walk
  std::array<std::uint32_t, kWindowEntries> window_{};
  std::int64_t windowFirst_ = -1;
  std::uint32_t windowCount_ = 0;
};

}  // namespace bravik
