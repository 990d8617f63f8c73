// Feeds arbitrary bytes to the LZNT1 decoder as one compression unit; the first two bytes choose
// the part of the unit that is wanted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fs/ntfs/Lznt1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t unit = 16 * 4096;
  const std::size_t from = (data[0] % 16) * 4096;
  const std::size_t count = (static_cast<std::size_t>(data[1] % 16) + 1) * 4096;
  std::vector<std::uint8_t> out(unit, 0);
  bravik::ntfs::lznt1Decode(data + 2, size - 2, out.data(), out.size(), from,
                            from + count > unit ? unit - from : count);
  return 0;
}
