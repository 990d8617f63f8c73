// Compound documents: the sector-based container of Word, Excel, Project, PowerPoint and Family
// Tree files. One container serves them all; the class id of the root directory entry tells
// which program wrote the file. The size is the highest sector that the header or the sector
// allocation table names, plus the header and one more sector of slack.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kEntrySize = 128;
constexpr std::uint32_t kClassIdOffset = 80;
constexpr std::uint32_t kHeaderFatSlots = 109;
// Sector numbers from here up are taken for damage, except the table's markers (free, end of
// chain, table sectors) from kMarkerBase up.
constexpr std::uint32_t kSectorLimit = 0x200000;
constexpr std::uint32_t kMarkerBase = 0xFFFFFFF0;
constexpr std::uint64_t kMaxRootOffset = 1ull << 30;
constexpr std::uint64_t kMaxSize = 1ull << 30;
// The size given to a file whose sectors reach past the searched area or past kMaxSize.
constexpr std::uint64_t kFallbackSize = 0xA00000;
constexpr std::uint32_t kMinShift = 5;
constexpr std::uint32_t kMaxShift = 16;
// No file is smaller than 1024 bytes; the smallest size the walk gives (the header, one sector of
// the smallest size and the slack) is larger, so the walk needs no test of its own.
static_assert(kHeaderSize + (1u << kMinShift) + kHeaderSize >= 1024);
// "Root Entry" in 16-bit characters, with its terminating zero.
constexpr std::uint8_t kRootEntryName[22] = {'R', 0, 'o', 0, 'o', 0, 't', 0, ' ', 0, 'E', 0,
                                             'n', 0, 't', 0, 'r', 0, 'y', 0, 0,   0};

// Bytes 1 to 3 (or 1 and 2) of the class ids that one program writes; byte 0 differs between
// its versions.
struct ClassIdTail {
  std::uint8_t bytes[3];
  std::uint8_t length;
};

struct DocumentKind {
  const ClassIdTail* tails;
  std::size_t count;
};

constexpr ClassIdTail kWordIds[] = {{{0x09, 0x02, 0}, 2}};
constexpr ClassIdTail kExcelIds[] = {{{0x08, 0x02, 0}, 2}};
constexpr ClassIdTail kProjectIds[] = {{{0x8F, 0xB7, 0x74}, 3}};
constexpr ClassIdTail kPowerPointIds[] = {
    {{0x8D, 0x81, 0x64}, 3}, {{0xAE, 0x7B, 0xEA}, 3}, {{0x48, 0x04, 0x00}, 3}};
constexpr ClassIdTail kFamilyTreeIds[] = {{{0x57, 0x02, 0}, 2}};

constexpr DocumentKind kWord = {kWordIds, std::size(kWordIds)};
constexpr DocumentKind kExcel = {kExcelIds, std::size(kExcelIds)};
constexpr DocumentKind kProject = {kProjectIds, std::size(kProjectIds)};
constexpr DocumentKind kPowerPoint = {kPowerPointIds, std::size(kPowerPointIds)};
constexpr DocumentKind kFamilyTree = {kFamilyTreeIds, std::size(kFamilyTreeIds)};

bool hasClassId(const std::uint8_t* entry, const DocumentKind& kind) {
  const std::uint8_t* id = entry + kClassIdOffset + 1;
  return std::any_of(kind.tails, kind.tails + kind.count, [id](const ClassIdTail& tail) {
    return std::memcmp(id, tail.bytes, tail.length) == 0;
  });
}

// Where the root directory entry lies: the first directory sector times the sector size, after
// the 512-byte header. UINT64_MAX when a shift out of any sane range puts it out of reach.
std::uint64_t rootEntryOffset(const std::uint8_t* header) {
  const std::uint64_t firstDirectory = le32(header + 48);
  const std::uint16_t shift = le16(header + 30);
  if (firstDirectory == 0) return kHeaderSize;
  if (shift > 32) return UINT64_MAX;
  return (firstDirectory << shift) + kHeaderSize;
}

bool checkCompound(const std::uint8_t* bytes, std::uint32_t length, const DocumentKind& kind) {
  if (length < kHeaderSize || std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return false;
  const std::uint64_t root = rootEntryOffset(bytes);
  // A root entry beyond the given bytes cannot be told apart: every document type takes it.
  if (root > length - kEntrySize) return true;
  return hasClassId(bytes + root, kind);
}

// The sector count that the header names before the allocation table is read: the directory's
// first sector and the ends of the mini table and of the table's extension; 0 when it is out of
// range.
std::uint64_t sectorsNamedByHeader(const std::uint8_t* header) {
  std::uint64_t sectors = std::uint64_t{le32(header + 48)} + 1;
  for (const std::uint32_t field : {60u, 68u}) {
    const std::uint32_t start = le32(header + field);
    if (start < kSectorLimit)
      sectors = std::max(sectors, std::uint64_t{start} + le32(header + field + 4));
  }
  return sectors < kSectorLimit ? sectors : 0;
}

// The sector count raised by the allocation table: each table sector that the header lists and
// every sector that an entry names. A table sector out of reach, or an entry out of range, is
// damage: the count before the table is kept.
std::uint64_t sectorsNamedByTable(FileWalk& walk, const std::uint8_t* header,
                                  std::uint32_t sectorSize, std::uint64_t before) {
  const std::uint64_t firstSector = std::max(kHeaderSize, sectorSize);
  std::uint64_t sectors = before;
  for (std::uint32_t slot = 0; slot < kHeaderFatSlots; ++slot) {
    const std::uint32_t number = le32(header + 76 + 4 * slot);
    if (number > kMarkerBase) continue;
    const std::uint64_t offset = firstSector + std::uint64_t{number} * sectorSize;
    if (number >= kSectorLimit || offset > walk.available() ||
        walk.available() - offset < sectorSize || !walk.seek(offset))
      return before;
    sectors = std::max(sectors, std::uint64_t{number} + 1);
    std::uint8_t piece[4096];
    const std::uint32_t pieceSize = std::min<std::uint32_t>(sizeof piece, sectorSize);
    for (std::uint32_t done = 0; done < sectorSize; done += pieceSize) {
      if (!walk.read(piece, pieceSize)) return before;
      for (std::uint32_t at = 0; at < pieceSize; at += 4) {
        const std::uint32_t next = le32(piece + at);
        if (next >= kMarkerBase) continue;
        if (next >= kSectorLimit) return before;
        sectors = std::max(sectors, std::uint64_t{next} + 1);
      }
    }
  }
  return sectors;
}

bool processCompound(ScanReader* reader, ScanResult* result, const DocumentKind& kind) {
  FileWalk walk(reader);
  std::uint8_t header[kHeaderSize];
  if (walk.available() < kHeaderSize || !walk.read(header, kHeaderSize) ||
      std::memcmp(header, kSignature, sizeof kSignature) != 0)
    return false;
  const std::uint16_t shift = le16(header + 30);
  if (shift < kMinShift || shift > kMaxShift) return false;
  const std::uint32_t sectorSize = 1u << shift;
  const std::uint32_t firstDirectory = le32(header + 48);
  if (firstDirectory >= kSectorLimit && firstDirectory < kMarkerBase) return false;
  const std::uint64_t root = rootEntryOffset(header);
  if (root > kMaxRootOffset || root + kEntrySize > walk.available()) return false;

  std::uint8_t entry[kEntrySize];
  if (!walk.seek(root) || !walk.read(entry, kEntrySize)) return false;
  const bool isRoot = std::memcmp(entry, kRootEntryName, sizeof kRootEntryName) == 0;
  if (isRoot && !hasClassId(entry, kind)) return false;

  const std::uint64_t named = sectorsNamedByHeader(header);
  if (named == 0) return false;
  const std::uint64_t sectors = sectorsNamedByTable(walk, header, sectorSize, named);

  std::uint64_t size = std::max(kHeaderSize, sectorSize) + sectors * sectorSize + kHeaderSize;
  if (size > walk.available() || size > kMaxSize)
    size = walk.available() >= kFallbackSize ? kFallbackSize : walk.available();
  return walk.finish(result, size);
}

bool startsWith(const std::uint8_t* bytes, std::uint32_t length,
                std::initializer_list<std::uint8_t> start) {
  return length >= start.size() && std::equal(start.begin(), start.end(), bytes);
}

}  // namespace

// Word and Excel also take their older formats, which predate the container, by their first
// bytes.
SIGPROBE_CHECK(checkWord) {
  *startOffset = 0;
  return checkCompound(bytes, length, kWord) || startsWith(bytes, length, {0x9B, 0xA5}) ||
         startsWith(bytes, length, {0xDB, 0xA5}) || startsWith(bytes, length, {0xFE, 0x37});
}

SIGPROBE_CHECK(checkExcel) {
  *startOffset = 0;
  return checkCompound(bytes, length, kExcel) ||
         startsWith(bytes, length, {0x09, 0x00, 0x04, 0x00}) ||
         startsWith(bytes, length, {0x09, 0x04});
}

SIGPROBE_CHECK(checkProject) {
  *startOffset = 0;
  return checkCompound(bytes, length, kProject);
}

SIGPROBE_CHECK(checkPowerPoint) {
  *startOffset = 0;
  return checkCompound(bytes, length, kPowerPoint);
}

SIGPROBE_CHECK(checkFamilyTree) {
  *startOffset = 0;
  return checkCompound(bytes, length, kFamilyTree);
}

SIGPROBE_PROCESSOR(processWord) { return processCompound(reader, result, kWord); }
SIGPROBE_PROCESSOR(processExcel) { return processCompound(reader, result, kExcel); }
SIGPROBE_PROCESSOR(processProject) { return processCompound(reader, result, kProject); }
SIGPROBE_PROCESSOR(processPowerPoint) { return processCompound(reader, result, kPowerPoint); }
SIGPROBE_PROCESSOR(processFamilyTree) { return processCompound(reader, result, kFamilyTree); }

}  // namespace sigprobe
