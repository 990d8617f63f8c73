// The camera raws with containers of their own: Canon CRW (a heap whose directory closes the
// file), Minolta MRW (header blocks, then the sensor's pixels), Fuji RAF (a table of the file's
// parts) and Sigma X3F (a section directory at the end).
#include <algorithm>
#include <memory>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint64_t kMegabyte = 1u << 20;

// CRW: the root heap follows the header; its last four bytes give the offset of its directory (a
// 16-bit entry count, then 10-byte entries), both counted from the heap's start.
constexpr std::uint32_t kCrwMinimumHeader = 26;
constexpr std::uint64_t kCrwPage = 65536;
constexpr std::uint64_t kCrwScanLimit = 100 * kMegabyte;
constexpr std::uint64_t kCrwEntrySize = 10;
// From the directory's start to its offset field: the count and at least one entry.
constexpr std::uint64_t kCrwMinimumDirectory = 12;

// MRW: blocks of an id and a big-endian length fill the header; the pixels follow it. The
// file's own 8 bytes ("\0MRM" and the header's length) are laid out as a block.
constexpr std::uint64_t kMrwBlockHeader = 8;
constexpr std::uint64_t kMrwMinimumDataOffset = 40;
constexpr std::uint64_t kMrwBlockLimit = 10 * kMegabyte;
constexpr std::uint32_t kMrwPrdLength = 24;

// RAF: big-endian (offset, length) pairs of the file's parts from here on.
constexpr std::uint64_t kRafParts = 84;
constexpr int kRafMaximumParts = 4096;

// X3F: the section directory, "SECd", a version, an entry count, 12-byte entries and the
// directory's offset, ends the file.
constexpr std::uint64_t kX3fSearchLimit = 100 * kMegabyte;
constexpr std::uint64_t kX3fDirectoryHeader = 12;
constexpr std::uint64_t kX3fEntrySize = 12;
constexpr std::uint64_t kX3fDirectoryOffsetField = 4;
constexpr std::uint64_t kX3fSizeWithoutDirectory = 0x1E00000;

bool isByteOrder(const std::uint8_t* p) {
  return (p[0] == 'I' && p[1] == 'I') || (p[0] == 'M' && p[1] == 'M');
}

// The root heap's directory offset f lies at heap position i, where i - f = 10 c + 2 for the
// entry count c at f; f and i on one 64 KiB page of the heap. The heap's size, or 0.
std::uint64_t crwHeapSize(FileWalk& walk, std::uint64_t heap, bool bigEndian) {
  // A page and the two bytes after it, as a field may start on the page's last step.
  const std::uint32_t bufferSize = kCrwPage + 2;
  auto buffer = std::make_unique<std::uint8_t[]>(bufferSize);
  for (std::uint64_t page = 0; page < kCrwScanLimit && heap + page < walk.available();
       page += kCrwPage) {
    const auto length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(bufferSize, walk.available() - heap - page));
    if (!walk.seek(heap + page) || !walk.read(buffer.get(), length)) return 0;
    for (std::uint32_t i = 0; i + 4 <= length && i < kCrwPage; i += 2) {
      const std::uint32_t f = get32(buffer.get() + i, bigEndian);
      if (f >= page + i || f < page) continue;
      const std::uint64_t span = page + i - f;
      if (span < kCrwMinimumDirectory || (span - 2) % kCrwEntrySize != 0) continue;
      const std::uint16_t count = get16(buffer.get() + (f - page), bigEndian);
      if (span == kCrwEntrySize * count + 2) return f + span + 4;
    }
  }
  return 0;
}

}  // namespace

SIGPROBE_CHECK(checkCrw) {
  *startOffset = 0;
  return length >= 14 && isByteOrder(bytes) && hasText(bytes + 6, "HEAPCCDR");
}

SIGPROBE_PROCESSOR(processCrw) {
  FileWalk walk(reader);
  std::uint8_t header[6];
  if (!walk.read(header, sizeof header) || !isByteOrder(header)) return false;
  const bool bigEndian = header[0] == 'M';
  const std::uint32_t headerLength = get32(header + 2, bigEndian);
  if (headerLength < kCrwMinimumHeader) return false;
  const std::uint64_t heapSize = crwHeapSize(walk, headerLength, bigEndian);
  return heapSize != 0 && walk.finish(result, headerLength + heapSize);
}

SIGPROBE_CHECK(checkMrw) {
  *startOffset = 0;
  return length >= 4 && hasText(bytes, "\0MRM");
}

SIGPROBE_PROCESSOR(processMrw) {
  FileWalk walk(reader);
  std::uint8_t block[kMrwPrdLength];
  if (!walk.read(block, kMrwBlockHeader) || !hasText(block, "\0MRM")) return false;
  const std::uint64_t dataOffset = std::uint64_t{be32(block + 4)} + kMrwBlockHeader;
  if (dataOffset < kMrwMinimumDataOffset) return false;
  std::uint64_t at = kMrwBlockHeader;
  while (at < dataOffset && at < kMrwBlockLimit) {
    if (!walk.seek(at) || !walk.read(block, kMrwBlockHeader)) return false;
    if (hasText(block, "\0PRD")) {
      if (!walk.read(block, kMrwPrdLength)) return false;
      const std::uint64_t pixels = std::uint64_t{be16(block + 8)} * be16(block + 10);
      const std::uint64_t bytes = block[16] == 12 ? pixels * 3 / 2 : pixels * 2;
      return walk.finish(result, dataOffset + bytes);
    }
    at += kMrwBlockHeader + std::uint64_t{be32(block + 4)};
  }
  return false;
}

SIGPROBE_CHECK(checkRaf) {
  *startOffset = 0;
  return length >= 15 && hasText(bytes, "FUJIFILMCCD-RAW");
}

// The parts follow each other; the table ends at an empty offset, at a part that starts inside
// the one before, or at the part that reaches the end of the searched area.
SIGPROBE_PROCESSOR(processRaf) {
  FileWalk walk(reader);
  if (!walk.seek(kRafParts)) return false;
  std::uint64_t end = 0;
  for (int part = 0; part < kRafMaximumParts; ++part) {
    std::uint8_t pair[8];
    if (!walk.read(pair, sizeof pair)) return false;
    const std::uint32_t offset = be32(pair);
    if (offset == 0 || offset < end) break;
    end = std::uint64_t{offset} + be32(pair + 4);
    if (end >= walk.available()) break;
  }
  return walk.finish(result, end);
}

SIGPROBE_CHECK(checkX3f) {
  *startOffset = 0;
  return length >= 4 && hasText(bytes, "FOVb");
}

SIGPROBE_PROCESSOR(processX3f) {
  FileWalk walk(reader);
  if (!walk.find("SECd", 4, kX3fSearchLimit))
    return walk.finish(result, kX3fSizeWithoutDirectory);
  const std::uint64_t directory = walk.position();
  std::uint8_t field[4];
  if (!walk.skip(8) || !walk.read(field, sizeof field)) return false;
  const std::uint32_t entries = le32(field);
  if (entries == 0) return false;
  return walk.finish(result, directory + kX3fDirectoryHeader + kX3fEntrySize * entries +
                                 kX3fDirectoryOffsetField);
}

}  // namespace sigprobe
