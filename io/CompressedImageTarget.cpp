/*
 * Writes a compressed image. create lays down the header and leaves room for the index. write
 * appends each block after the index and records its start offset as a 32-bit little-endian entry.
 * finish writes the remaining entries followed by the end entry. Entries are held in memory and
 * written in pieces of kEntriesPerPiece; create must come first, since write and finish rely on
 * the positions it sets.
 */
#include "io/CompressedImageTarget.h"

#include "base/Endian.h"
#include "io/CompressedImageLayout.h"
#include "io/ZeroBytes.h"

namespace bravik {

namespace {
// Index entries written in one piece.
constexpr std::size_t kEntriesPerPiece = 4096;
}  // namespace

ResultCode CompressedImageTarget::create() {
  if (const ResultCode error = file_.create(path_)) return error;
  const CompressedImageHeader header = compressedImageHeader(totalSectors_, bytesPerSector_);
  if (const ResultCode error = file_.writeAt(0, header.data(), header.size())) return error;
  // Blocks start right after the index. stored_ starts there too, so an image with no stored data
  // needs no resize in finish.
  dataEnd_ = stored_ = compressedImageDataStart(totalSectors_);
  indexAt_ = kCompressedImageHeaderBytes;
  entries_.clear();
  // Room for one piece's worth of 4-byte entries, so filling a piece does not reallocate.
  entries_.reserve(kEntriesPerPiece * 4);
  return rc::Ok;
}

ResultCode CompressedImageTarget::write(const StoredBlock& block, std::uint32_t) {
  // A raw block of zeros is left as a hole where the file keeps holes.
  const bool hole = !block.compressed && file_.unwrittenReadsAsZeros() && allZeroBytes(block.data, block.size);
  if (!hole) {
    if (const ResultCode error = file_.writeAt(dataEnd_, block.data, block.size)) return error;
  }
  const auto start = static_cast<std::uint32_t>(dataEnd_);
  // entries_.size() / 4 counts the collected entries. With 4095 collected, 4095 + 1 == 4096, so
  // this block's entry is written as `extra` with the piece instead of being added. The index
  // position then moves on by 16384 bytes.
  if (entries_.size() / 4 + 1 == kEntriesPerPiece) {
    // A failure leaves the entries as they were: the block is written again, then the piece.
    if (const ResultCode error = writeEntries(&start)) return error;
    indexAt_ += kEntriesPerPiece * 4;
    entries_.clear();
  } else {
    entries_.resize(entries_.size() + 4);
    putLe32(entries_.data() + entries_.size() - 4, start);
  }
  // A hole still advances dataEnd_, so the next block's offset counts it; stored_ stays at the
  // last real write.
  dataEnd_ += block.size;
  if (!hole) stored_ = dataEnd_;
  return rc::Ok;
}

ResultCode CompressedImageTarget::finish() {
  if (!file_.isOpen()) return rc::Ok;
  ResultCode error = rc::Ok;
  // An empty source writes no index, leaving the header alone.
  if (totalSectors_ != 0) {
    const std::uint32_t end = static_cast<std::uint32_t>(dataEnd_);
    error = writeEntries(&end);
    // When the image ends in holes, the file is set to dataEnd_ so its length covers them.
    if (error == 0 && stored_ < dataEnd_) error = file_.setSize(dataEnd_);
  }
  file_.close();
  return error;
}

ResultCode CompressedImageTarget::writeEntries(const std::uint32_t* extra) {
  // Works on a copy, so entries_ stays unchanged whether or not the write succeeds.
  std::vector<std::uint8_t> piece(entries_);
  if (extra) {
    std::uint8_t entry[4];
    putLe32(entry, *extra);
    piece.insert(piece.end(), entry, entry + 4);
  }
  return file_.writeAt(indexAt_, piece.data(), piece.size());
}

}  // namespace bravik
