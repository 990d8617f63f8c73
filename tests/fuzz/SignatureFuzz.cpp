// Feeds arbitrary bytes to the signature library: every type's quick check on them, and the
// processor of the type that the first byte picks on the rest, through the in-memory reader.
// Whatever the bytes, a processor ends, stays inside them and hands over only what it sized.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sigprobe/MemoryScan.h"
#include "sigprobe/TypeTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sigprobe;
  if (size < 1) return 0;
  const std::uint8_t* bytes = data + 1;
  const std::size_t length = size - 1;
  for (const TypeInfo& type : gTypes) {
    std::uint32_t startOffset = 0xFFFFFFFF;
    type.check(bytes, static_cast<std::uint32_t>(length), &startOffset);
    if (startOffset == 0xFFFFFFFF) std::abort();  // every check sets the offset
  }
  const TypeInfo& type = gTypes[data[0] % kTypeCount];
  if (!type.processor) return 0;
  MemoryScanReader reader(bytes, length);
  MemoryScanResult result(type.typeId);
  if (type.processor(&reader, &result)) {
    if (result.size() == 0 || result.ranges().empty()) std::abort();
    const std::uint64_t sectors = (length + 511) / 512;
    if (result.ranges().back().second >= sectors) std::abort();
  }
  return 0;
}
