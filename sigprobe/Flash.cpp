// Flash movies (SWF): "FWS", or "CWS" for a zlib-compressed body, a version byte and the 32-bit
// file length, which is the size. A compressed movie states its length uncompressed, so it is
// sized larger than it is.
#include <cstdint>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kHeaderLength = 8;
constexpr std::uint8_t kVersionLimit = 0x20;
constexpr std::uint32_t kLargestMovie = 0x40000000;  // 1 GB

bool hasSwfHeader(const std::uint8_t* bytes) {
  return (hasText(bytes, "FWS") || hasText(bytes, "CWS")) && bytes[3] < kVersionLimit;
}

}  // namespace

SIGPROBE_CHECK(checkSwf) {
  *startOffset = 0;
  return length >= kHeaderLength && hasSwfHeader(bytes);
}

SIGPROBE_PROCESSOR(processSwf) {
  FileWalk walk(reader);
  std::uint8_t header[kHeaderLength];
  if (!walk.read(header, kHeaderLength) || !hasSwfHeader(header)) return false;
  const std::uint32_t length = le32(header + 4);
  if (length > kLargestMovie) return false;
  return walk.finish(result, length);
}

}  // namespace sigprobe
