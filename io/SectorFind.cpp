#include "io/SectorFind.h"

#include <cstring>
#include <vector>

namespace bravik {

namespace {

constexpr std::uint32_t kBlockBytes = 65536;

// The first position within `searched` (the block as the pattern searches it) where the pattern
// matches and its candidate stands in `original` (the same bytes as read), or -1.
std::int64_t firstMatch(const std::uint8_t* searched, const std::uint8_t* original, std::size_t size,
                        const SectorPattern& pattern) {
  const std::vector<std::uint8_t>& needle = pattern.bytes;
  for (std::size_t from = 0; from + needle.size() <= size;) {
    const void* at = memmem(searched + from, size - from, needle.data(), needle.size());
    if (!at) return -1;
    const std::size_t found = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - searched);
    if (candidateStands(pattern, original + found)) return static_cast<std::int64_t>(found);
    from = found + 1;
  }
  return -1;
}

}  // namespace

std::uint64_t findInSource(SectorViewSource& source, const SectorPattern& pattern, std::uint64_t start,
                           const std::atomic<bool>& stopped) {
  const std::uint64_t total = source.TotalSize();
  const std::size_t n = pattern.bytes.size();
  if (start >= total || n == 0 || n > SectorPattern::kMaxLength) return kNotFound;
  std::vector<std::uint8_t> buffer(kBlockBytes);
  // The bytes as read, kept beside the lowered ones only where a candidate must be confirmed.
  std::vector<std::uint8_t> original(pattern.units.empty() ? 0 : kBlockBytes);
  const std::uint8_t* confirmIn = original.empty() ? buffer.data() : original.data();
  std::uint64_t pos = start;
  std::size_t carried = 0;
  while (!stopped.load(std::memory_order_relaxed) && pos < total) {
    const std::uint32_t got =
        source.ReadAt(pos, static_cast<std::uint32_t>(kBlockBytes - carried), buffer.data() + carried);
    if (got == 0 || got > kBlockBytes - carried || carried + got < n) return kNotFound;
    if (!original.empty()) std::memcpy(original.data() + carried, buffer.data() + carried, got);
    if (pattern.ignoreCase) lowerAsciiInPlace(buffer.data() + carried, got);
    const std::int64_t j = firstMatch(buffer.data(), confirmIn, carried + got, pattern);
    if (j >= 0) return pos - carried + static_cast<std::uint64_t>(j);
    std::memmove(buffer.data(), buffer.data() + carried + got - (n - 1), n - 1);
    if (!original.empty()) std::memmove(original.data(), original.data() + carried + got - (n - 1), n - 1);
    pos += got;
    carried = n - 1;
  }
  return kNotFound;
}

}  // namespace bravik
