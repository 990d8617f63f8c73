#include "partitions/GptTable.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/Endian.h"
#include "partitions/PartitionTableScan.h"

namespace bravik {

namespace {

// An entry array larger than this is not one a partitioning tool writes (128 entries of 128
// bytes are the rule).
constexpr std::uint64_t kMaxArrayBytes = 4u << 20;

using Guid = std::array<std::uint8_t, 16>;

// A GUID as GPT stores it: the first three groups little-endian, the rest as written.
constexpr Guid guid(std::uint32_t a, std::uint16_t b, std::uint16_t c, std::uint64_t d) {
  Guid g{};
  for (int i = 0; i < 4; ++i) g[i] = static_cast<std::uint8_t>(a >> (8 * i));
  for (int i = 0; i < 2; ++i) g[4 + i] = static_cast<std::uint8_t>(b >> (8 * i));
  for (int i = 0; i < 2; ++i) g[6 + i] = static_cast<std::uint8_t>(c >> (8 * i));
  for (int i = 0; i < 8; ++i) g[8 + i] = static_cast<std::uint8_t>(d >> (8 * (7 - i)));
  return g;
}

constexpr Guid kBasicData = guid(0xEBD0A0A2, 0xB9E5, 0x4433, 0x87C068B6B72699C7);
constexpr Guid kEfiSystem = guid(0xC12A7328, 0xF81F, 0x11D2, 0xBA4B00A0C93EC93B);
constexpr Guid kWindowsRecovery = guid(0xDE94BBA4, 0x06D1, 0x4D40, 0xA16ABFD50179D6AC);
constexpr Guid kAppleHfs = guid(0x48465300, 0x0000, 0x11AA, 0xAA1100306543ECAC);

std::uint32_t crcOf(const std::uint8_t* bytes, std::size_t size) {
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
  // zlib takes at most 4 GiB per call; the array is far smaller.
  return static_cast<std::uint32_t>(crc32(crc, bytes, static_cast<uInt>(size)));
}

// The header at `lba` when its signature, size, CRC and own position are right; its array
// read and checked. Fills `entries`; false when anything is wrong.
bool readCopy(const GptSectorReader& read, std::uint32_t bytesPerSector, std::uint64_t diskSectors,
              std::uint64_t lba, std::vector<GptEntry>& entries, std::uint64_t* alternate) {
  if (lba == 0 || lba >= diskSectors) return false;
  std::vector<std::uint8_t> header(bytesPerSector);
  if (!read(lba, 1, header.data())) return false;
  const std::uint8_t* h = header.data();
  if (std::memcmp(h, "EFI PART", 8) != 0) return false;
  const std::uint32_t headerSize = le32(h + 12);
  if (headerSize < 92 || headerSize > bytesPerSector) return false;
  const std::uint32_t storedCrc = le32(h + 16);
  std::memset(header.data() + 16, 0, 4);
  if (crcOf(h, headerSize) != storedCrc || le64(h + 24) != lba) return false;
  if (alternate) *alternate = le64(h + 32);

  const std::uint64_t arrayLba = le64(h + 72);
  const std::uint32_t count = le32(h + 80);
  const std::uint32_t entrySize = le32(h + 84);
  if (entrySize < 128 || entrySize % 8 != 0 || count == 0) return false;
  const std::uint64_t arrayBytes = static_cast<std::uint64_t>(count) * entrySize;
  if (arrayBytes > kMaxArrayBytes) return false;
  const std::uint64_t arraySectors = (arrayBytes + bytesPerSector - 1) / bytesPerSector;
  if (arrayLba == 0 || arrayLba >= diskSectors || arraySectors > diskSectors - arrayLba) return false;
  std::vector<std::uint8_t> array(arraySectors * bytesPerSector);
  if (!read(arrayLba, static_cast<std::uint32_t>(arraySectors), array.data())) return false;
  if (crcOf(array.data(), arrayBytes) != le32(h + 88)) return false;

  static const Guid kUnused{};
  entries.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = array.data() + static_cast<std::size_t>(i) * entrySize;
    GptEntry entry;
    std::memcpy(entry.type.data(), e, 16);
    if (entry.type == kUnused) continue;
    entry.firstSector = le64(e + 32);
    entry.lastSector = le64(e + 40);
    if (entry.lastSector < entry.firstSector || entry.firstSector >= diskSectors) continue;
    entry.lastSector = std::min(entry.lastSector, diskSectors - 1);
    entries.push_back(entry);
  }
  return true;
}

}  // namespace

GptTable readGpt(const GptSectorReader& read, std::uint32_t bytesPerSector, std::uint64_t diskSectors) {
  GptTable table;
  if (bytesPerSector < 512 || diskSectors < 3) return table;
  std::uint64_t alternate = 0;
  if (readCopy(read, bytesPerSector, diskSectors, 1, table.entries, &alternate)) {
    table.source = GptTable::Source::Primary;
    return table;
  }
  // The primary header names its backup when the header itself survived; otherwise the backup
  // header sits in the disk's last sector.
  const std::uint64_t lastSector = diskSectors - 1;
  for (const std::uint64_t backup : {alternate, lastSector}) {
    if (backup <= 1 || backup >= diskSectors) continue;
    if (readCopy(read, bytesPerSector, diskSectors, backup, table.entries, nullptr)) {
      table.source = GptTable::Source::Backup;
      return table;
    }
    if (backup == lastSector) break;
  }
  table.entries.clear();
  return table;
}

std::uint32_t gptTypeSelection(const std::array<std::uint8_t, 16>& type) {
  if (type == kBasicData) return kScanNtfs | kScanFat32 | kScanFat16 | kScanFat12;
  if (type == kEfiSystem) return kScanFat32 | kScanFat16 | kScanFat12;
  if (type == kWindowsRecovery) return kScanNtfs;
  if (type == kAppleHfs) return kScanHfs;
  return 0;
}

bool gptTypeIsHfs(const std::array<std::uint8_t, 16>& type) { return type == kAppleHfs; }

}  // namespace bravik
