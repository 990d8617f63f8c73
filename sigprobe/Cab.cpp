// Cabinet archives: their header states the cabinet's whole size.
#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {
constexpr std::uint32_t kHeaderRead = 40;
constexpr std::uint32_t kCabinetSizeOffset = 8;
}  // namespace

SIGPROBE_CHECK(checkCab) {
  *startOffset = 0;
  return length >= 4 && hasText(bytes, "MSCF");
}

SIGPROBE_PROCESSOR(processCab) {
  FileWalk walk(reader);
  std::uint8_t header[kHeaderRead];
  if (!walk.read(header, sizeof header)) return false;
  return walk.finish(result, le32(header + kCabinetSizeOffset));
}

}  // namespace sigprobe
