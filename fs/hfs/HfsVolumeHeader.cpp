/*
 * Decodes the 512-byte header sector of an HFS+, HFSX or classic HFS volume into a VolumeHeader.
 * decodeVolumeHeader chooses by the big-endian signature in the first two bytes: HFS+ and HFSX go
 * through decodePlus with volume start 0, and classic fields are read as 16-bit values. A classic
 * block that wraps an HFS+ volume returns Embedded with the sector of the embedded header. The
 * caller reads that sector and passes it to decodeEmbedded. The block size is checked before it
 * becomes a divisor.
 */
#include "fs/hfs/HfsVolumeHeader.h"

namespace bravik::hfs {

namespace {

constexpr std::uint16_t kPlusSignature = 0x482B;     // "H+"
constexpr std::uint16_t kHfsxSignature = 0x4858;     // "HX"
constexpr std::uint16_t kClassicSignature = 0x4244;  // "BD"
constexpr std::uint32_t kMinBlockSize = 512;
constexpr std::uint32_t kMaxBlockSize = 131072;

// The range check keeps sectorsPerBlock whole and non-zero: 4096 gives 8 sectors per block, while
// 1000 and 262144 are rejected.
bool usableBlockSize(std::uint32_t size) {
  return size >= kMinBlockSize && size <= kMaxBlockSize && size % 512 == 0;
}

ForkData plusFork(const std::uint8_t* p) {
  ForkData fork;
  // The 64-bit size is built from two big-endian halves, the high word first.
  fork.logicalSize = (static_cast<std::uint64_t>(be32(p)) << 32) | be32(p + 4);
  fork.totalBlocks = be32(p + 12);
  fork.extents = readExtentRecord(p + 16, true);
  return fork;
}

ForkData classicFork(const std::uint8_t* sizeField, const std::uint8_t* extents) {
  ForkData fork;
  // Classic sizes are 32-bit and carry no block count, so totalBlocks stays 0; the size field and
  // the extents are passed separately because they lie at separate offsets.
  fork.logicalSize = be32(sizeField);
  fork.extents = readExtentRecord(extents, false);
  return fork;
}

HeaderError decodePlus(const std::uint8_t* sector, std::uint64_t volumeStart, VolumeHeader& out,
                       std::uint32_t& rawBlockSize) {
  rawBlockSize = be32(sector + 40);
  if (!usableBlockSize(rawBlockSize)) return HeaderError::BlockSize;
  out.variant = Plus;
  out.hfsx = be16(sector) == kHfsxSignature;
  out.blockSize = rawBlockSize;
  out.sectorsPerBlock = rawBlockSize / 512;
  out.totalBlocks = be32(sector + 44);
  out.freeBlocks = be32(sector + 48);
  // A standalone volume counts its blocks from sector 0; an embedded one passes its start, so
  // sectorOfBlock lands inside the wrapper.
  out.firstBlockSector = volumeStart;
  // HFS+ keeps its bitmap in the allocation file's fork, so no bitmap sector is set.
  out.bitmapStart = 0;
  out.allocation = plusFork(sector + 112);
  out.extentsFile = plusFork(sector + 192);
  out.catalog = plusFork(sector + 272);
  return HeaderError::None;
}

}  // namespace

HeaderError decodeVolumeHeader(const std::uint8_t* sector, VolumeHeader& out,
                               std::uint64_t& embeddedSector, std::uint32_t& rawBlockSize) {
  // The reset comes first, so a rejected sector leaves variant NotHfs and zero geometry.
  out = VolumeHeader{};
  embeddedSector = 0;
  rawBlockSize = 0;
  const std::uint16_t signature = be16(sector);
  if (signature == kPlusSignature || signature == kHfsxSignature)
    return decodePlus(sector, 0, out, rawBlockSize);
  if (signature != kClassicSignature) return HeaderError::NotHfs;
  rawBlockSize = be32(sector + 20);
  if (!usableBlockSize(rawBlockSize)) return HeaderError::BlockSize;
  out.variant = Classic;
  out.blockSize = rawBlockSize;
  out.sectorsPerBlock = rawBlockSize / 512;
  out.bitmapStart = be16(sector + 14);
  out.totalBlocks = be16(sector + 18);
  out.firstBlockSector = be16(sector + 28);
  out.freeBlocks = be16(sector + 34);
  out.extentsFile = classicFork(sector + 130, sector + 134);
  out.catalog = classicFork(sector + 146, sector + 150);
  // The block counts as a wrapper only when the embedded signature field holds the HFS+ value and
  // the block count at offset 128 is non-zero.
  if (be16(sector + 124) == kPlusSignature && be16(sector + 128) != 0) {
    // This uses the wrapper's own geometry. Example: firstBlockSector 100, 4 sectors per block and
    // start block 10 give 100 + 40 + 2 = 142.
    embeddedSector = out.sectorOfBlock(be16(sector + 126)) + 2;
    // out keeps the wrapper's classic geometry until the caller decodes the embedded sector.
    return HeaderError::Embedded;
  }
  return HeaderError::None;
}

HeaderError decodeEmbedded(const std::uint8_t* sector, std::uint64_t volumeStart,
                           VolumeHeader& out, std::uint32_t& rawBlockSize) {
  const std::uint16_t signature = be16(sector);
  // Only an HFS+ or HFSX signature is accepted here, so a wrapper cannot lead to another wrapper.
  if (signature != kPlusSignature && signature != kHfsxSignature) return HeaderError::NotHfs;
  out = VolumeHeader{};
  return decodePlus(sector, volumeStart, out, rawBlockSize);
}

}  // namespace bravik::hfs
