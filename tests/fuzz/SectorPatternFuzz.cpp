// Feeds arbitrary text to the sector viewer's pattern readers (hexadecimal pairs, text as UTF-8
// or UTF-16LE, any case or not) and searches each pattern in a source made of the same bytes
// repeated, also past the end of the first read block; the search, block by block, must agree with one
// search over all the bytes at once. The first byte chooses the text options.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/SectorFind.h"
#include "io/SectorPattern.h"
#include "tests/support/MemoryViewSource.h"

namespace {

using namespace bravik;

// The first match at or after `start` by one search over the whole haystack, its letters lowered
// first where the pattern ignores their case, each candidate confirmed in the bytes as they are.
std::uint64_t wholeFind(const std::vector<std::uint8_t>& haystack, const SectorPattern& pattern, std::uint64_t start) {
  const std::size_t n = pattern.bytes.size();
  if (n == 0 || start >= haystack.size()) return kNotFound;
  std::vector<std::uint8_t> lowered = haystack;
  if (pattern.ignoreCase) lowerAsciiInPlace(lowered.data(), lowered.size());
  for (std::size_t from = start; from + n <= lowered.size();) {
    const void* at = memmem(lowered.data() + from, lowered.size() - from, pattern.bytes.data(), n);
    if (!at) return kNotFound;
    const auto found = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - lowered.data());
    if (candidateStands(pattern, haystack.data() + found)) return found;
    from = found + 1;
  }
  return kNotFound;
}

void checkSearch(SectorViewSource& source, const std::vector<std::uint8_t>& haystack, const SectorPattern& pattern,
                 std::uint64_t start) {
  const std::atomic<bool> running{false};
  if (findInSource(source, pattern, start, running) != wholeFind(haystack, pattern, start)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 8192) return 0;
  const bool matchCase = data[0] & 1, utf16 = data[0] & 2;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::string pairs = hexPairsText(text);
  if (!isHexPairsText(pairs) || hexPairsText(pairs) != pairs) std::abort();
  const auto isDigit = [](char c) { return c != ' '; };
  const auto digits = static_cast<std::size_t>(std::count_if(pairs.begin(), pairs.end(), isDigit));
  const SectorPattern bytes = hexPattern(pairs);
  if (bytes.bytes.size() != (digits + 1) / 2 || bytes.ignoreCase) std::abort();

  const SectorPattern typed = textPattern(text, matchCase, utf16);
  if (typed.ignoreCase == matchCase) std::abort();
  if (!utf16 && typed.bytes.size() != text.size()) std::abort();
  if (utf16 && typed.bytes.size() % 2 != 0) std::abort();
  const auto upper = [](std::uint8_t b) { return b >= 'A' && b <= 'Z'; };
  if (!matchCase && std::any_of(typed.bytes.begin(), typed.bytes.end(), upper)) std::abort();

  // The input repeated to 2 KiB, or (the first byte's bit 2, slower) past 64 KiB so that matches
  // straddle the first read block's end; the search starts at an offset the input chooses.
  const bool pastBlock = data[0] & 4;
  const std::size_t wanted = pastBlock ? 70000 : 2048, middle = pastBlock ? 65536 : 1024;
  std::vector<std::uint8_t> haystack(wanted / size * size + size);
  for (std::size_t at = 0; at < haystack.size(); at += size) std::memcpy(haystack.data() + at, data, size);
  auto source = test::MemoryViewSource::make(haystack, 512);
  const std::uint64_t start = size > 1 ? data[1] * 257u % haystack.size() : 0;
  checkSearch(*source, haystack, typed, start);
  checkSearch(*source, haystack, bytes, start);
  // A pattern cut from the haystack itself is always found, at the latest where it was cut.
  SectorPattern cut;
  const std::size_t length = std::min<std::size_t>(size, 300), from = middle - length / 2;
  cut.bytes.assign(haystack.begin() + static_cast<std::ptrdiff_t>(from),
                   haystack.begin() + static_cast<std::ptrdiff_t>(from + length));
  cut.ignoreCase = !matchCase;
  if (cut.ignoreCase) lowerAsciiInPlace(cut.bytes.data(), cut.bytes.size());
  checkSearch(*source, haystack, cut, start);
  if (start <= from && findInSource(*source, cut, start, std::atomic<bool>{false}) > from) std::abort();
  return 0;
}
