#pragma once
// A reader of one fork of an HFS-family file: its size, its first extents and the records of
// the extents-overflow file that continue it, chained by the file block each one starts at (a
// record is taken only for the exact block where the extents so far end, so records cannot loop).
// Reads go through the analyser's sectors, a block or a run of whole blocks at a time.
//
// A fork takes its own lock for every read, so one fork may serve several readers.
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/ResultCode.h"
#include "fs/hfs/HfsVolumeHeader.h"
#include "fs/hfs/OverflowIndex.h"

namespace bravik {

class FsAnalyzer;

namespace hfs {

class Fork {
 public:
  // A fork of `fileId` (`type` selects the overflow records) of `logicalSize` bytes that starts
  // with `first`; `overflow` may be null (no continuation).
  Fork(FsAnalyzer& analyser, const VolumeHeader& volume, std::uint32_t fileId, ForkType type,
       std::uint64_t logicalSize, const ExtentRecord& first, const OverflowIndex* overflow);

  // Copies up to `count` bytes from `offset` into `buffer`; `bytesRead` tells how many arrived
  // before the end of the fork or an error. rc::Ok when all `count` bytes (or all up to the size)
  // arrived, else the code of what stopped the read.
  ResultCode read(std::uint64_t offset, void* buffer, std::uint32_t count,
                  std::uint32_t& bytesRead);

  std::uint64_t logicalSize() const { return logicalSize_; }
  // The bytes the extents cover (at most the size).
  std::uint64_t coveredBytes() const;
  std::uint32_t fileId() const { return fileId_; }
  // The extents in file order, each with the file block it starts at.
  struct Piece {
    std::uint64_t fileBlock = 0;
    std::uint32_t start = 0;
    std::uint32_t count = 0;
  };
  const std::vector<Piece>& pieces() const { return pieces_; }

 private:
  // Appends the extents of a record until the first empty one; false when it held none.
  bool append(const ExtentRecord& record);
  // The piece that holds `fileBlock`, or null.
  const Piece* pieceOf(std::uint64_t fileBlock) const;

  FsAnalyzer* analyser_;
  std::uint64_t firstBlockSector_;
  std::uint32_t blockSize_;
  std::uint32_t sectorsPerBlock_;
  std::uint32_t totalBlocks_;
  std::uint32_t fileId_;
  std::uint64_t logicalSize_;
  std::uint64_t fileBlocks_ = 0;  // blocks the pieces cover
  std::vector<Piece> pieces_;
  std::mutex lock_;
  std::vector<std::uint8_t> block_;
};

}  // namespace hfs
}  // namespace bravik
