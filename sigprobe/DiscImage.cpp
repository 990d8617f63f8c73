// ISO 9660 disc images: recognised by their primary volume descriptor, which lies 32 KiB into
// the image (after the system area), and sized by the volume space size it states.
#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kDescriptorOffset = 0x8000;
constexpr std::uint32_t kDescriptorRead = 883;
constexpr std::uint8_t kPrimaryDescriptor = 1;
constexpr std::uint32_t kVolumeSpaceSizeOffset = 80;
constexpr std::uint64_t kLogicalBlock = 2048;
// The system area and the descriptors with their terminator: no image is smaller.
constexpr std::uint64_t kSmallestImage = 34816;

bool isPrimaryDescriptor(const std::uint8_t* p) {
  return p[0] == kPrimaryDescriptor && hasText(p + 1, "CD001");
}

}  // namespace

SIGPROBE_CHECK(checkDiscImage) {
  *startOffset = 0;
  if (length < 7 || !isPrimaryDescriptor(bytes)) return false;
  *startOffset = kDescriptorOffset;
  return true;
}

SIGPROBE_PROCESSOR(processDiscImage) {
  FileWalk walk(reader);
  std::uint8_t descriptor[kDescriptorRead];
  if (!walk.seek(kDescriptorOffset) || !walk.read(descriptor, sizeof descriptor) ||
      !isPrimaryDescriptor(descriptor))
    return false;
  std::uint64_t size = le32(descriptor + kVolumeSpaceSizeOffset) * kLogicalBlock;
  if (size > walk.available()) size = walk.available();
  if (size < kSmallestImage) return false;
  return walk.finish(result, size);
}

}  // namespace sigprobe
