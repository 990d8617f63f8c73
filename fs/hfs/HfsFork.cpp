/*
 * Builds the extent list of one fork and reads bytes of the fork through it. The constructor
 * copies the volume geometry, appends the header's extents, then asks the overflow index for the
 * record keyed by the file block where coverage ends so far. It repeats until the size is covered,
 * a lookup fails or a limit is hit. read() maps each byte position to a file block, finds its
 * piece by binary search, turns it into a disk block and sector, and reads either a run of whole
 * blocks straight into the caller's buffer or one block into block_ to copy a slice. block_ is
 * shared scratch, so every read holds lock_.
 */
#include "fs/hfs/HfsFork.h"

#include <algorithm>
#include <cstring>

#include "fs/FsAnalyzer.h"

namespace bravik::hfs {

namespace {

// A fork holds at most this many extents (a damaged overflow file cannot make it grow further).
constexpr std::size_t kMaxPieces = 1u << 20;
// A read of whole blocks straight into the caller's buffer takes at most this many bytes.
constexpr std::uint32_t kMaxDirectBytes = 1u << 20;

}  // namespace

Fork::Fork(FsAnalyzer& analyser, const VolumeHeader& volume, std::uint32_t fileId, ForkType type,
           std::uint64_t logicalSize, const ExtentRecord& first, const OverflowIndex* overflow)
    : analyser_(&analyser),
      firstBlockSector_(volume.firstBlockSector),
      blockSize_(volume.blockSize),
      sectorsPerBlock_(volume.sectorsPerBlock),
      totalBlocks_(volume.totalBlocks),
      fileId_(fileId),
      logicalSize_(logicalSize) {
  // With a zero geometry, block_ and pieces_ stay empty, and read() returns kHfsNoReader instead
  // of dividing by zero.
  if (blockSize_ == 0 || sectorsPerBlock_ == 0) return;
  block_.resize(blockSize_);
  const bool plus = volume.variant == Plus;
  // append() returns false when the record's first extent is empty, and then no overflow lookup is
  // made.
  bool more = append(first);
  // Overflow records continue the fork exactly where the extents so far end.
  while (more && overflow && fileBlocks_ * blockSize_ < logicalSize_ && pieces_.size() < kMaxPieces) {
    // A classic overflow key holds the start block in 16 bits and an HFS+ key in 32, so past that
    // width no record could continue the fork, and the cast below would truncate the key.
    if (fileBlocks_ > (plus ? UINT32_MAX : 0xFFFFu)) break;
    // Example: header extents of 10 and 6 blocks leave fileBlocks_ at 16, so the lookup key is
    // (fileId, 16).
    const ExtentRecord* next = overflow->find(type, fileId, static_cast<std::uint32_t>(fileBlocks_));
    more = next && append(*next);
  }
}

bool Fork::append(const ExtentRecord& record) {
  bool any = false;
  for (const Extent& e : record.extents) {
    // The first zero count ends the record and later entries are ignored; classic records leave
    // entries 3 to 7 zero.
    if (e.count == 0) break;
    // Pieces are appended with rising fileBlock, which keeps pieces_ sorted for the binary search
    // in pieceOf().
    pieces_.push_back({fileBlocks_, e.start, e.count});
    fileBlocks_ += e.count;
    any = true;
  }
  return any;
}

std::uint64_t Fork::coveredBytes() const {
  // Example: a size of 10000 with 2 blocks of 4096 gives 8192 covered bytes.
  return std::min<std::uint64_t>(logicalSize_, fileBlocks_ * blockSize_);
}

const Fork::Piece* Fork::pieceOf(std::uint64_t fileBlock) const {
  // upper_bound finds the first piece that starts after fileBlock, so the piece before it is the
  // only one that can hold it.
  auto it = std::upper_bound(pieces_.begin(), pieces_.end(), fileBlock,
                             [](std::uint64_t block, const Piece& p) { return block < p.fileBlock; });
  if (it == pieces_.begin()) return nullptr;
  --it;
  // A piece at file block 10 with count 6 holds blocks 10 to 15; block 16 falls in a gap and gives
  // null.
  return fileBlock < it->fileBlock + it->count ? &*it : nullptr;
}

ResultCode Fork::read(std::uint64_t offset, void* buffer, std::uint32_t count,
                      std::uint32_t& bytesRead) {
  bytesRead = 0;
  if (!analyser_ || block_.empty()) return kHfsNoReader;
  if (!buffer) return kHfsNoDestination;
  if (offset >= logicalSize_) return kHfsBeyondData;
  std::lock_guard<std::mutex> hold(lock_);
  auto* out = static_cast<std::uint8_t*>(buffer);
  // Example: size 10000, offset 9000 and count 4096 give want 1000.
  const std::uint64_t want = std::min<std::uint64_t>(count, logicalSize_ - offset);
  while (bytesRead < want) {
    const std::uint64_t position = offset + bytesRead;
    const std::uint64_t fileBlock = position / blockSize_;
    // Example: with 4096-byte blocks, position 9000 is file block 2 at byte 808.
    const auto inBlock = static_cast<std::uint32_t>(position % blockSize_);
    const Piece* piece = pieceOf(fileBlock);
    if (!piece) return kHfsBeyondData;
    const std::uint64_t diskBlock = piece->start + (fileBlock - piece->fileBlock);
    // An extent that points past the volume's last block ends the read with what has arrived so
    // far.
    if (diskBlock >= totalBlocks_) return kHfsBeyondData;
    const std::uint64_t left = want - bytesRead;
    ResultCode error = 0;
    // The direct path needs a block-aligned position and at least one whole block left; any other
    // case goes through block_.
    if (inBlock == 0 && left >= blockSize_) {
      // Whole blocks of one extent go straight into the caller's buffer.
      const std::uint64_t blocks = std::min<std::uint64_t>(
          {piece->fileBlock + piece->count - fileBlock, left / blockSize_,
           totalBlocks_ - diskBlock, std::max<std::uint32_t>(1, kMaxDirectBytes / blockSize_)});
      const auto sectors = static_cast<std::uint32_t>(blocks * sectorsPerBlock_);
      const std::uint32_t got = analyser_->ReadSectors(
          firstBlockSector_ + diskBlock * sectorsPerBlock_, out + bytesRead,
          static_cast<std::size_t>(blocks) * blockSize_, error, sectors, true, true);
      // got counts sectors, so after a short read bytesRead still reports the bytes that did
      // arrive.
      bytesRead += got * 512;
      // The code comes from ReadSectors when it reports a failure; a short read without one gives
      // kHfsBlockUnread.
      if (got != sectors) return failed(error) ? error : kHfsBlockUnread;
      continue;
    }
    const std::uint32_t got = analyser_->ReadSectors(firstBlockSector_ + diskBlock * sectorsPerBlock_,
                                                     block_.data(), block_.size(), error,
                                                     sectorsPerBlock_, true, true);
    if (got != sectorsPerBlock_) return failed(error) ? error : kHfsBlockUnread;
    // The copy stops at the end of the block or at the end of the request, whichever is nearer.
    const auto take = static_cast<std::uint32_t>(std::min<std::uint64_t>(blockSize_ - inBlock, left));
    std::memcpy(out + bytesRead, block_.data() + inBlock, take);
    bytesRead += take;
  }
  return rc::Ok;
}

}  // namespace bravik::hfs
