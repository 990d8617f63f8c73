#pragma once
// The GUID partition table of a disk: the header in the disk's second sector and its array of
// entries, each checked by its CRC-32, and the backup copy at the disk's end (its header in the
// last sector, its array before it) that stands in when the primary header or array is damaged.
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace bravik {

struct GptEntry {
  std::array<std::uint8_t, 16> type{};  // the partition type GUID as stored
  std::uint64_t firstSector = 0;
  std::uint64_t lastSector = 0;  // inclusive
};

struct GptTable {
  enum class Source { None, Primary, Backup } source = Source::None;
  std::vector<GptEntry> entries;  // the used entries (non-zero type), in table order
};

// Reads `count` disk sectors at `first` into `into` (count × sector size bytes); false when
// they cannot be read.
using GptSectorReader = std::function<bool(std::uint64_t first, std::uint32_t count, std::uint8_t* into)>;

// The disk's GPT: the primary when its header and array are sound, else the backup when those
// are; Source::None when neither is.
GptTable readGpt(const GptSectorReader& read, std::uint32_t bytesPerSector, std::uint64_t diskSectors);

// The file-system selection flags of which one must be on for an entry of `type` to be
// examined: the basic-data type may hold NTFS or any FAT, the EFI system partition FAT, the
// recovery type NTFS, the Apple HFS type the HFS family; 0 for every other type.
std::uint32_t gptTypeSelection(const std::array<std::uint8_t, 16>& type);
// True for the Apple HFS type, whose volume header lies two sectors into the partition.
bool gptTypeIsHfs(const std::array<std::uint8_t, 16>& type);

}  // namespace bravik
