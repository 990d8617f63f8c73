#pragma once
// The volume header of the HFS family, read from the sector two sectors into the volume: the
// HFS+ volume header ("H+"), the HFSX one ("HX", read the same way) or the classic HFS master
// directory block ("BD"). A classic block that wraps an embedded HFS+ volume (its embedded
// signature "H+") stands for that volume: its header lies two sectors into the embedded extent.
//
// Every count is in 512-byte sectors; allocation block b starts at sector
// firstBlockSector + b * sectorsPerBlock of the volume.
#include <cstdint>

#include "fs/hfs/HfsExtents.h"

namespace bravik::hfs {

enum Variant : std::int32_t {
  NotHfs = 0,
  Classic = 1,
  Plus = 2,  // HFS+ and HFSX alike
};

// File ids of the special files.
inline constexpr std::uint32_t kExtentsFileId = 3;
inline constexpr std::uint32_t kCatalogFileId = 4;
inline constexpr std::uint32_t kAllocationFileId = 6;

// A special file as the header describes it: its size and its first extents.
struct ForkData {
  std::uint64_t logicalSize = 0;
  std::uint32_t totalBlocks = 0;  // HFS+ only
  ExtentRecord extents;
};

struct VolumeHeader {
  Variant variant = NotHfs;
  bool hfsx = false;
  std::uint32_t blockSize = 0;
  std::uint32_t sectorsPerBlock = 0;
  std::uint32_t totalBlocks = 0;
  std::uint32_t freeBlocks = 0;
  std::uint64_t firstBlockSector = 0;  // classic: the first allocation block; embedded HFS+: its start
  std::uint32_t bitmapStart = 0;       // classic: the first sector of the volume bitmap
  ForkData catalog;
  ForkData extentsFile;
  ForkData allocation;  // HFS+ only

  // The volume's size in sectors, the blocks after the first allocation block's sector.
  std::uint64_t totalSectors() const {
    return static_cast<std::uint64_t>(totalBlocks) * sectorsPerBlock + firstBlockSector;
  }
  std::uint64_t sectorOfBlock(std::uint64_t block) const {
    return firstBlockSector + block * sectorsPerBlock;
  }
};

enum class HeaderError {
  None,
  NotHfs,        // no signature of the family
  BlockSize,     // the block size is not a multiple of 512 in 512..131072
  Embedded,      // a wrapper whose embedded HFS+ volume must be read from `embeddedSector`
};

// Decodes the 512 bytes at `sector`. For a wrapper, `embeddedSector` receives the sector of the
// embedded volume's header (relative to the volume) and the error is Embedded; decode that
// sector with decodeEmbedded. `rawBlockSize` receives the block size as found.
HeaderError decodeVolumeHeader(const std::uint8_t* sector, VolumeHeader& out,
                               std::uint64_t& embeddedSector, std::uint32_t& rawBlockSize);
// The header of an HFS+ volume embedded at `volumeStart` sectors into the wrapper.
HeaderError decodeEmbedded(const std::uint8_t* sector, std::uint64_t volumeStart,
                           VolumeHeader& out, std::uint32_t& rawBlockSize);

}  // namespace bravik::hfs
