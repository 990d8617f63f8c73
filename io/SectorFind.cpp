#include "io/SectorFind.h"

#include <cstring>
#include <vector>

namespace bravik {

namespace {

constexpr std::uint32_t kBlockBytes = 65536;

// The first position of `needle` within `haystack`, or -1.
std::int64_t firstMatch(const std::uint8_t* haystack, std::size_t size, const std::vector<std::uint8_t>& needle) {
  const void* at = memmem(haystack, size, needle.data(), needle.size());
  return at ? static_cast<const std::uint8_t*>(at) - haystack : -1;
}

}  // namespace

std::uint64_t findInSource(SectorViewSource& source, const SectorPattern& pattern, std::uint64_t start,
                           const std::atomic<bool>& stopped) {
  const std::uint64_t total = source.TotalSize();
  const std::size_t n = pattern.bytes.size();
  if (start >= total || n == 0 || n > SectorPattern::kMaxLength) return kNotFound;
  std::vector<std::uint8_t> buffer(kBlockBytes);
  std::uint64_t pos = start;
  std::size_t carried = 0;
  while (!stopped.load(std::memory_order_relaxed) && pos < total) {
    const std::uint32_t got =
        source.ReadAt(pos, static_cast<std::uint32_t>(kBlockBytes - carried), buffer.data() + carried);
    if (got == 0 || got > kBlockBytes - carried || carried + got < n) return kNotFound;
    if (pattern.ignoreCase) lowerAsciiInPlace(buffer.data() + carried, got);
    const std::int64_t j = firstMatch(buffer.data(), carried + got, pattern.bytes);
    if (j >= 0) return pos - carried + static_cast<std::uint64_t>(j);
    std::memmove(buffer.data(), buffer.data() + carried + got - (n - 1), n - 1);
    pos += got;
    carried = n - 1;
  }
  return kNotFound;
}

}  // namespace bravik
