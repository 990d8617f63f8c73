// RAR archives: recognised by their marker block and sized by walking their blocks. The archive
// header and every file header carry the low 16 bits of a CRC-32 of their own bytes, which
// tells a real archive from bytes that only look like one.
#include <array>
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint8_t kMarker[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};

constexpr std::uint8_t kMarkerBlock = 0x72;
constexpr std::uint8_t kArchiveHeader = 0x73;
constexpr std::uint8_t kFileHeader = 0x74;
constexpr std::uint8_t kLowestType = 0x70;
constexpr std::uint8_t kHighestType = 0x80;
constexpr std::uint16_t kMarkerCrc = 0x6152;

constexpr std::uint32_t kHeadSize = 7;
constexpr std::uint32_t kArchiveHeaderSize = 13;
// A file header's fields from its type byte through its attributes; the name follows.
constexpr std::uint32_t kFileHeaderFixed = 30;
// Flag bit 15: a 32-bit add size (the data after the head) follows the head.
constexpr std::uint16_t kFlagAddSize = 0x8000;
// Fewer blocks than this are a marker and headers without an archive behind them.
constexpr std::uint32_t kMinBlocks = 4;
// Every block is at least 7 bytes, so the available bytes bound the walk; this caps it anyway.
constexpr std::uint32_t kMaxBlocks = 0x100000;

// CRC-32 with the reflected polynomial 0xEDB88320, the checksum these headers use.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

class Crc32 {
 public:
  void add(const std::uint8_t* bytes, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
      state_ = kCrcTable[(state_ ^ bytes[i]) & 0xFF] ^ (state_ >> 8);
  }
  std::uint16_t low16() const { return static_cast<std::uint16_t>(~state_ & 0xFFFF); }

 private:
  std::uint32_t state_ = 0xFFFFFFFFu;
};

// A file header's CRC covers its fixed fields from the type byte and its name; `head` holds
// the block's first 7 bytes, the walk stands after them.
bool fileHeaderCrcMatches(FileWalk& walk, const std::uint8_t* head) {
  std::uint8_t fixed[kFileHeaderFixed];
  std::memcpy(fixed, head + 2, kHeadSize - 2);
  if (!walk.read(fixed + kHeadSize - 2, kFileHeaderFixed - (kHeadSize - 2))) return false;
  Crc32 crc;
  crc.add(fixed, sizeof fixed);
  // The name length is the header's field at offset 26, 24 bytes after the type byte.
  std::uint32_t nameLeft = le16(fixed + 24);
  std::uint8_t piece[256];
  while (nameLeft > 0) {
    const std::uint32_t count = nameLeft < sizeof piece ? nameLeft : sizeof piece;
    if (!walk.read(piece, count)) return false;
    crc.add(piece, count);
    nameLeft -= count;
  }
  return crc.low16() == le16(head);
}

// The archive header's CRC covers its 11 bytes from the type byte.
bool archiveHeaderCrcMatches(FileWalk& walk, const std::uint8_t* head) {
  std::uint8_t bytes[kArchiveHeaderSize - 2];
  std::memcpy(bytes, head + 2, kHeadSize - 2);
  if (!walk.read(bytes + kHeadSize - 2, kArchiveHeaderSize - kHeadSize)) return false;
  Crc32 crc;
  crc.add(bytes, sizeof bytes);
  return crc.low16() == le16(head);
}

// Checks the block at the walk's position and moves to where the next one starts, which goes to
// `*next`. False (and `*next` untouched) when the block is not a valid one of its place
// (`index`) in the archive or does not end within the available bytes.
bool nextBlock(FileWalk& walk, std::uint32_t index, std::uint64_t* next) {
  const std::uint64_t start = walk.position();
  std::uint8_t head[kHeadSize];
  if (!walk.read(head, sizeof head)) return false;
  const std::uint8_t type = head[2];
  const std::uint16_t flags = le16(head + 3);
  const std::uint32_t headSize = le16(head + 5);
  if (headSize < kHeadSize || type < kLowestType || type > kHighestType) return false;
  if (index == 0 && (type != kMarkerBlock || le16(head) != kMarkerCrc)) return false;
  if (index == 1 && (type != kArchiveHeader || headSize < kArchiveHeaderSize)) return false;

  std::uint64_t addSize = 0;
  if (flags & kFlagAddSize) {
    std::uint8_t field[4];
    if (!walk.read(field, sizeof field)) return false;
    addSize = le32(field);
  }
  if (index == 1) {
    if (!walk.seek(start + kHeadSize) || !archiveHeaderCrcMatches(walk, head)) return false;
  } else if (type == kFileHeader) {
    if (!walk.seek(start + kHeadSize) || !fileHeaderCrcMatches(walk, head)) return false;
  }
  const std::uint64_t end = start + headSize + addSize;
  if (!walk.seek(end)) return false;
  *next = end;
  return true;
}

}  // namespace

SIGPROBE_CHECK(checkRar) {
  *startOffset = 0;
  return length >= sizeof kMarker && std::memcmp(bytes, kMarker, sizeof kMarker) == 0;
}

SIGPROBE_PROCESSOR(processRar) {
  FileWalk walk(reader);
  std::uint64_t end = 0;
  std::uint32_t blocks = 0;
  while (blocks < kMaxBlocks && nextBlock(walk, blocks, &end)) ++blocks;
  if (blocks < kMinBlocks) return false;
  return walk.finish(result, end);
}

}  // namespace sigprobe
