// QuickTime and its descendants (MP4, M4A): a file is a run of top-level atoms, each a big-endian
// 32-bit size (the header included) and a four-character type. The file type atom ("ftyp") names
// the brand that tells the three apart; the size is the sum of the atoms.
#include <algorithm>
#include <cstdint>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kBrandCheckMinimum = 12;
constexpr std::uint32_t kMovCheckMinimum = 8;
constexpr std::uint32_t kAtomHeaderLength = 8;
// Larger atoms are taken for garbage rather than a file's part.
constexpr std::uint32_t kLargestAtom = 0x10000000;
// An atom of size 0 runs to the end of the file, which the walk cannot see: it is given the rest
// of the searched area, but not more than this.
constexpr std::uint64_t kOpenAtomCap = 0xA00000;
// Top-level atoms are few; fragmented files have a pair a fragment.
constexpr std::uint32_t kMaxAtoms = 100000;

bool isM4a(const std::uint8_t* bytes, std::uint32_t length) {
  return length >= kBrandCheckMinimum && hasText(bytes + 4, "ftyp") && hasText(bytes + 8, "M4A ");
}

// Atom types are printable: digits, letters and a few signs between them.
bool isAtomType(const std::uint8_t* type) {
  return std::all_of(type, type + 4, [](std::uint8_t c) { return c >= 0x30 && c <= 0x7A; });
}

}  // namespace

SIGPROBE_CHECK(checkM4a) {
  *startOffset = 0;
  return isM4a(bytes, length);
}

SIGPROBE_CHECK(checkMp4) {
  *startOffset = 0;
  return length >= kBrandCheckMinimum && hasText(bytes + 4, "ftyp") && hasText(bytes + 8, "mp4");
}

SIGPROBE_CHECK(checkMov) {
  *startOffset = 0;
  if (length < kMovCheckMinimum) return false;
  if (!hasText(bytes + 4, "ftyp") && !hasText(bytes + 4, "moov")) return false;
  return !isM4a(bytes, length);
}

SIGPROBE_PROCESSOR(processQuickTime) {
  FileWalk walk(reader);
  const std::uint64_t available = walk.available();
  if (available <= kAtomHeaderLength) return false;
  std::uint64_t total = 0;
  for (std::uint32_t atoms = 0; atoms < kMaxAtoms && available - total > kAtomHeaderLength;
       ++atoms) {
    std::uint8_t header[kAtomHeaderLength];
    if (!walk.seek(total) || !walk.read(header, kAtomHeaderLength)) return false;
    const std::uint32_t size = be32(header);
    if (!isAtomType(header + 4) || size > kLargestAtom) break;
    // Sizes 1 (a 64-bit size follows) to 7 (less than the header) end the walk.
    if (size > 0 && size < kAtomHeaderLength) break;
    if (size == 0) {
      total += std::min(available - total, kOpenAtomCap);
      break;
    }
    total += std::min<std::uint64_t>(size, available - total);
  }
  return walk.finish(result, total);
}

}  // namespace sigprobe
