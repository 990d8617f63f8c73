#pragma once
// The content of a non-resident stream as pieces for the copy loop (fs/ContentCopy.h), unit by
// unit through the run lists of its parts: sparse units, clusters of a plain unit that no data
// run holds, clusters that no part describes and the bytes past the last run are holes; bytes
// past the initialised size read as zeros (holes for whole units); compressed units are decoded.
//
// REQUIRES: one thread at a time; the record and the parts outlive the object.
#include <cstdint>
#include <optional>
#include <vector>

#include "fs/ContentCopy.h"
#include "fs/ntfs/DataRuns.h"
#include "fs/ntfs/FileRecord.h"

namespace bravik::ntfs {

class UnitPieces {
 public:
  // `parts` as FileRecord::parts gives them (not empty); `size` is the stream's size; `report`
  // (optional) gets the read errors.
  UnitPieces(FileRecord& record, const std::vector<Attribute>& parts, std::uint64_t size,
             std::size_t clusterBytes, OperationReport* report);

  // The next piece, from where the last one ended; the end once `size` bytes were handed out.
  ContentPiece next();

 private:
  // Each returns a piece to hand out, or nothing when the walk moved on without one.
  std::optional<ContentPiece> enterPart();
  std::optional<ContentPiece> enterUnit();
  // The next run of data clusters, or of hole clusters, of the unit read into buffer_.
  ContentPiece pieceOfUnit();
  ContentPiece handOut(ContentPiece piece);

  FileRecord& record_;
  const std::vector<Attribute>& parts_;
  const std::uint64_t size_;
  const std::size_t clusterBytes_;
  OperationReport* report_;
  // Bytes past this read as zeros whatever their clusters hold.
  std::uint64_t initialized_;
  std::uint64_t position_ = 0;  // bytes handed out
  std::size_t nextPart_ = 0;
  // The current part: its runs, its first VCN, the VCN past its last run, the VCN reached.
  std::vector<DataRun> runs_;
  std::uint64_t partFirstVcn_ = 0;
  std::uint64_t partEnd_ = 0;
  std::uint64_t vcn_ = 0;
  bool compressible_ = true;
  // The unit read into buffer_, and the bytes [at_, stop_) of it not handed out yet.
  CompressionUnit unit_;
  std::vector<std::uint8_t> buffer_;
  std::size_t at_ = 0;
  std::size_t stop_ = 0;
};

}  // namespace bravik::ntfs
