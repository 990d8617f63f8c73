/*
 * Opens an HFS or HFS+ volume and answers the rest of the program's questions about it. open reads
 * the first sector, decodes the volume header and follows a wrapper to its embedded HFS+ volume.
 * It then builds forks for the extents-overflow, catalog and (HFS+ only) allocation files, the
 * overflow first because the others read through its extents. blockFree reads the allocation
 * bitmap one piece at a time and caches the last piece. Catalog locations are byte offsets in the
 * catalog file; loadRecord turns one back into a record for forkAt and chance. saveState and
 * loadState store the file-id counter, the marks and the found-by-type data in the same order.
 */
#include "fs/hfs/HfsAnalyzer.h"

#include <algorithm>
#include <cstring>

#include "fs/RecoveryChance.h"
#include "fs/hfs/BTreeFile.h"
#include "fs/hfs/BTreeNode.h"
#include "services/OperationReport.h"
#include "services/TextIds.h"

namespace bravik {

using namespace hfs;

namespace {

// Where the classic volume bitmap starts on every volume hformat and the Mac OS make.
constexpr std::uint32_t kClassicBitmapSector = 3;
// The quality bit of a consistent volume header.
constexpr std::uint32_t kConsistentHeader = 256;

}  // namespace

HfsAnalyzer::HfsAnalyzer() = default;
HfsAnalyzer::~HfsAnalyzer() = default;

bool HfsAnalyzer::open(const Ref<SectorSource>& source, bool quiet, OperationReport* report) {
  if (!FsAnalyzer::open(source, quiet, report)) return false;
  // 512-byte sectors, one per block, until the header gives the real block size.
  setGeometry(512, 1);
  std::uint8_t sector[512] = {};
  ResultCode error = 0;
  // A boot copy held by the source is preferred to reading the volume.
  if (const std::uint8_t* copy = source->BootCopy()) {
    std::memcpy(sector, copy, sizeof sector);
  } else if (ReadSectors(bootSectorIndex(), sector, sizeof sector, error, 1, false, true) != 1) {
    // "The start of the volume cannot be read", the text the raw-area analyser shows as well.
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::RawBootUnreadable, {error});
    return false;
  }
  // Keeps the first sector as read, before the embedded volume's sector overwrites the buffer.
  std::memcpy(bootSector_, sector, sizeof sector);
  std::uint64_t embedded = 0;
  std::uint32_t rawBlockSize = 0;
  HeaderError decoded = decodeVolumeHeader(sector, header_, embedded, rawBlockSize);
  // If the embedded header cannot be read or decoded, header_ keeps the wrapper's header, and
  // decoding still counts as a success.
  if (decoded == HeaderError::Embedded) {
    // The wrapper's embedded HFS+ volume is what the volume holds; without it, the wrapper.
    VolumeHeader inner;
    std::uint32_t innerBlockSize = 0;
    if (ReadSectors(embedded, sector, sizeof sector, error, 1, false, true) == 1 &&
        decodeEmbedded(sector, embedded - 2, inner, innerBlockSize) == HeaderError::None)
      header_ = inner;
    decoded = HeaderError::None;
  }
  if (decoded == HeaderError::BlockSize) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::HfsBadBlockSize, {rawBlockSize});
    return false;
  }
  if (decoded != HeaderError::None) return false;
  // From here on, block reads use the volume's sectors per block.
  setGeometry(512, header_.sectorsPerBlock);

  // The extents-overflow file first: the catalog and the allocation file may continue in it.
  overflow_.clear();
  extentsFork_ = std::make_unique<Fork>(*this, header_, kExtentsFileId, DataFork,
                                        header_.extentsFile.logicalSize,
                                        header_.extentsFile.extents, nullptr);
  BTreeFile extentsTree(*extentsFork_);
  // If the extents tree does not open, the overflow stays empty and the other forks use only their
  // header extents.
  if (succeeded(extentsTree.open())) overflow_.load(extentsTree, isPlus());
  catalogFork_ = std::make_unique<Fork>(*this, header_, kCatalogFileId, DataFork,
                                        header_.catalog.logicalSize, header_.catalog.extents,
                                        &overflow_);
  // A classic volume has no allocation file; blockFree reads the volume bitmap sectors instead.
  if (isPlus())
    allocationFork_ = std::make_unique<Fork>(*this, header_, kAllocationFileId, DataFork,
                                             header_.allocation.logicalSize,
                                             header_.allocation.extents, &overflow_);
  catalog_ = std::make_unique<BTreeFile>(*catalogFork_);
  // catalog_ stays open for loadRecord; if it cannot open, the volume is not opened.
  if (const ResultCode code = catalog_->open(); failed(code)) {
    if (report) report->addResourceLine(ReportLineKind::Error, TextId::HfsCatalogUnreadable, {code});
    catalog_.reset();
    return false;
  }
  // -1 marks the cached bitmap piece as empty.
  bitmapPiece_ = -1;
  return true;
}

// Returns kConsistentHeader or 0. HFS+ requires fewer free blocks than total blocks, and nonzero
// allocation and catalog sizes. Classic requires a nonzero catalog size, the bitmap at sector 3,
// and fewer free blocks than total blocks.
std::uint32_t HfsAnalyzer::checkVolume() {
  const VolumeHeader& h = header_;
  if (isPlus()) {
    const bool consistent = h.freeBlocks < h.totalBlocks && h.allocation.logicalSize != 0 &&
                            h.allocation.totalBlocks != 0 && h.catalog.logicalSize != 0 &&
                            h.catalog.totalBlocks != 0;
    return consistent ? kConsistentHeader : 0;
  }
  const bool consistent = h.catalog.logicalSize != 0 && h.bitmapStart == kClassicBitmapSector &&
                          h.freeBlocks < h.totalBlocks;
  return consistent ? kConsistentHeader : 0;
}

// The bitmap has one bit per block, most significant bit first. With 4096-byte HFS+ pieces, block
// 100000 is byte 12500: piece 3, byte 212 within it, and bit 0, which is the top bit.
bool HfsAnalyzer::blockFree(std::uint32_t block) {
  // HFS+: the allocation file, read a block at a time; classic: the volume bitmap's sectors.
  const std::uint32_t pieceBytes = isPlus() ? header_.blockSize : 512;
  const std::uint64_t bit = block;
  const auto piece = static_cast<std::int64_t>(bit / 8 / pieceBytes);
  if (piece != bitmapPiece_) {
    bitmap_.assign(pieceBytes, 0);
    // The cache is invalidated before reading, so a failed read leaves no stale piece.
    bitmapPiece_ = -1;
    bool read = false;
    if (isPlus()) {
      std::uint32_t got = 0;
      read = allocationFork_ &&
             succeeded(allocationFork_->read(static_cast<std::uint64_t>(piece) * pieceBytes,
                                             bitmap_.data(), pieceBytes, got)) &&
             got > 0;
    } else {
      ResultCode error = 0;
      read = ReadSectors(header_.bitmapStart + static_cast<std::uint64_t>(piece), bitmap_.data(),
                         bitmap_.size(), error, 1, true, true) == 1;
    }
    // If the piece cannot be read, the block counts as free, and the read is tried again on the
    // next call.
    if (!read) return true;
    bitmapPiece_ = piece;
  }
  const std::uint64_t byte = (bit / 8) % pieceBytes;
  return ((bitmap_[byte] >> (7 - bit % 8)) & 1) == 0;
}

// Splits the offset into a node index and a byte within the node, and accepts only a record that
// starts exactly there. Returns true only for folder and file records, and reports the node's map
// state through inUseNode.
bool HfsAnalyzer::loadRecord(std::uint64_t offset, CatalogRecord& record, bool* inUseNode) {
  if (!catalog_) return false;
  BTreeFile& catalog = *catalog_;
  const std::uint64_t index = offset / catalog.nodeSize();
  std::vector<std::uint8_t> buffer;
  BTreeNode node;
  if (index == 0 || failed(catalog.readNode(index, buffer)) ||
      !node.parse(buffer.data(), buffer.size()) || node.kind() != LeafNode)
    return false;
  const std::size_t within = offset % catalog.nodeSize();
  NodeRecord found;
  bool match = false;
  for (std::uint32_t i = 0; !match && node.record(i, found); ++i) match = found.offset == within;
  if (!match || !parseCatalogRecord(found.bytes, found.length, isPlus(), record)) return false;
  if (inUseNode) *inUseNode = catalog.inUse(index);
  return record.type == FolderRecord || record.type == FileRecord;
}

// The fork follows the record's extents and then the overflow extents.
std::unique_ptr<Fork> HfsAnalyzer::dataFork(const CatalogRecord& record) {
  return std::make_unique<Fork>(*this, header_, record.id, DataFork, record.dataSize,
                                record.dataExtents, &overflow_);
}

// Only non-negative AnalyserLocation3 offsets that point at a file record yield a fork.
std::unique_ptr<Fork> HfsAnalyzer::forkAt(const DataLocation& location, OperationReport*) {
  if (location.kind() != AnalyserLocation3 || location.value() < 0) return nullptr;
  CatalogRecord record;
  if (!loadRecord(static_cast<std::uint64_t>(location.value()), record) ||
      record.type != FileRecord)
    return nullptr;
  return dataFork(record);
}

// A live record gets ChanceNone. For a stale one, at most `wanted` blocks of its fork are checked.
// With 10000 bytes in 4096-byte blocks, wanted is 3: three free blocks give Good, one free and two
// used give Fair (2 >= 2), and three used give Poor.
std::int32_t HfsAnalyzer::chance(const DataLocation& location, std::uint64_t, OperationReport*) {
  if (location.kind() == SectorRuns || location.kind() == NoLocation) return ChanceFair;
  if (location.kind() != AnalyserLocation3 || location.value() < 0) return ChanceNone;
  CatalogRecord record;
  bool live = true;
  if (!loadRecord(static_cast<std::uint64_t>(location.value()), record, &live) ||
      record.type != FileRecord)
    return ChanceUnknown;
  if (live) return ChanceNone;
  // A stale record: how many of the blocks its data fork names are in use again.
  const std::unique_ptr<Fork> fork = dataFork(record);
  // A file holds no more blocks than the volume, whatever its record says.
  const std::uint64_t wanted = std::min<std::uint64_t>(
      (record.dataSize + header_.blockSize - 1) / header_.blockSize, header_.totalBlocks);
  std::uint64_t used = 0, free = 0;
  for (const Fork::Piece& piece : fork->pieces()) {
    for (std::uint64_t i = 0; i < piece.count && used + free < wanted; ++i) {
      const std::uint64_t block = static_cast<std::uint64_t>(piece.start) + i;
      // A block past the end of the volume, or pieces too short to cover `wanted`, make the chance
      // unknown.
      if (block >= header_.totalBlocks) return ChanceUnknown;
      (blockFree(static_cast<std::uint32_t>(block)) ? free : used) += 1;
    }
  }
  if (used + free < wanted) return ChanceUnknown;
  if (used == 0) return ChanceGood;
  return free * 2 >= used ? ChanceFair : ChancePoor;
}

// loadState reads these fields back in this same order.
ResultCode HfsAnalyzer::saveState(ArchiveWriter& out) {
  out.i32(kStateVersion);
  out.i32(static_cast<std::int32_t>(FsHfs));
  out.u32(nextFileId_);
  marks_.save(out);
  return foundByType_.save(out);
}

ResultCode HfsAnalyzer::loadState(ArchiveReader& in, AnalysisContext& context) {
  std::int32_t version = 0, kindWord = 0;
  if (!in.i32(version)) return rc::ArchiveFormat;
  if (version != kStateVersion) return rc::UnsupportedVersion;
  if (!in.i32(kindWord)) return rc::ArchiveFormat;
  if (kindWord != static_cast<std::int32_t>(FsHfs)) return kWrongStateKind;
  rootItem_ = 0;
  // No tree item is saved, so the root item is taken from the root folder already in
  // context.folders; it is 0 when that folder is absent.
  if (Ref<FolderItem> root = context.folders.find(kRootParentId)) rootItem_ = root->singleItem();
  if (!in.u32(nextFileId_)) return rc::ArchiveFormat;
  if (const ResultCode code = marks_.load(in); failed(code)) return code;
  return foundByType_.load(in, context.folders);
}

}  // namespace bravik
