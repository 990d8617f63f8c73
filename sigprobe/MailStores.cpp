// Personal and offline mail stores: the header names the file's size, in a 32-bit field in the
// older layout (versions below 16) and a 64-bit field in the newer.
#include <algorithm>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kCheckSize = 10;
constexpr std::uint32_t kHeaderStart = 16;
constexpr std::uint16_t kFirstWideVersion = 16;
constexpr std::uint32_t kNarrowSizeField = 168;
constexpr std::uint32_t kWideSizeField = 184;
// No store is smaller than its header and first allocation pages.
constexpr std::uint64_t kMinSize = 17408;

bool checkStore(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t client) {
  return length >= kCheckSize && hasText(bytes, "!BDN") && bytes[8] == 'S' && bytes[9] == client;
}

}  // namespace

SIGPROBE_CHECK(checkPst) {
  *startOffset = 0;
  return checkStore(bytes, length, 'M');
}

SIGPROBE_CHECK(checkOst) {
  *startOffset = 0;
  return checkStore(bytes, length, 'O');
}

SIGPROBE_PROCESSOR(processMailStore) {
  FileWalk walk(reader);
  std::uint8_t start[kHeaderStart];
  if (!walk.read(start, kHeaderStart) || !hasText(start, "!BDN")) return false;
  const bool wide = le16(start + 10) >= kFirstWideVersion;

  std::uint8_t field[8];
  if (!walk.seek(wide ? kWideSizeField : kNarrowSizeField) || !walk.read(field, wide ? 8 : 4))
    return false;
  const std::uint64_t size = wide ? le64(field) : le32(field);
  if (size < kMinSize) return false;
  return walk.finish(result, std::min(size, walk.available()));
}

}  // namespace sigprobe
