#pragma once
// The raw stream of an encrypted NTFS file: what a backup of an encrypted file holds, so that a
// system with the user's keys can import it as the encrypted file again. Nothing is decrypted or
// decompressed: the data are the clusters as stored. All integers are 32-bit little-endian and
// the tags UTF-16 unless noted.
//
//   header (20 bytes)            0x100, "ROBS", 0, 0
//   key stream header (30)       30, "NTFS", 0, 0, 0, 2, the single unit 0x1910 as its name
//   key data block               metadata size + 16, "GURE", 0, then the $LOGGED_UTILITY_STREAM
//                                content (the keys and their owners)
//   per data stream of non-zero size:
//     stream header (2n + 42)    2n + 42, "NTFS", 0, 0, 0, 2n + 14, ":" name ":$DATA"
//                                (n: the name's UTF-16 units; the unnamed stream has n = 0)
//     per 64 KB of the stream, a segment:
//       length (header part + padded data), "GURE", 0, the segment's 64-bit offset in the
//       stream, header part - 16, data size, data size, k * 0x1010000, 0x1010B, padded data
//       size, zeros up to the header part's end, then the data padded to a multiple of 512
//       with the bytes that follow it on the disk.
//
// The first segment's header part makes its data start 512-aligned from the stream header's
// start; later segments have 512-byte header parts. k is the smallest value from 11 to 15 with
// 2^k - 512 >= data size or 2^k == data size, else 16.
//
// REQUIRES: one thread at a time; the record outlives the stream.
#include <cstdint>
#include <string>
#include <vector>

#include "base/ResultCode.h"
#include "fs/ntfs/DataRuns.h"
#include "fs/ntfs/FileRecord.h"

namespace bravik {

class OperationReport;
struct RecoveryControl;

namespace ntfs {

// One $DATA stream the raw stream carries.
struct EfsDataStream {
  std::u16string name;  // empty for the unnamed stream
  bool named = false;
  std::uint64_t size = 0;
};

class EfsRawStream {
 public:
  static constexpr std::uint32_t kSegmentBytes = 0x10000;
  // Segment data is read from the volume in pieces of at most this many bytes.
  static constexpr std::uint32_t kReadPiece = 0x4000;
  static constexpr std::uint32_t kBlockAlign = 512;
  // The key metadata's attribute is at most this long.
  static constexpr std::uint32_t kMaxMetadata = 0x10000;

  // `streams` in the order they are to be written; `job` (optional) gets the progress and may
  // ask to stop; `report` (optional) gets the cluster read errors.
  EfsRawStream(FileRecord& record, std::vector<EfsDataStream> streams, RecoveryControl* job,
               OperationReport* report);

  // Fills up to `length` bytes of `buffer` with the next bytes of the stream and sets `length`
  // to the bytes filled: 0 at the end and after a stop request. Returns 0 or the error that ends
  // the stream (a metadata or cluster read that failed).
  ResultCode produce(std::uint8_t* buffer, std::uint32_t& length);

 private:
  enum class Phase { Start, NextStream, Segment, End };

  // Makes the next block pending; leaves nothing pending at the end.
  ResultCode refill();
  ResultCode appendKeyBlocks();
  ResultCode beginStream(const EfsDataStream& stream);
  void appendSegmentHeader(std::uint32_t headerPart);
  ResultCode appendDataPiece();
  // `length` bytes of the current stream as stored, from `offset`, appended to pending_.
  ResultCode appendStored(std::uint64_t offset, std::uint32_t length);
  ResultCode loadCluster(std::uint64_t vcn);

  FileRecord& record_;
  std::vector<EfsDataStream> streams_;
  RecoveryControl* job_;
  OperationReport* report_;

  std::vector<std::uint8_t> pending_;
  std::size_t pendingAt_ = 0;
  Phase phase_ = Phase::Start;
  std::size_t streamIndex_ = 0;
  // The current stream: its runs (non-resident) or value (resident), and where it stands.
  bool resident_ = false;
  std::vector<DataRun> runs_;
  std::vector<std::uint8_t> value_;
  std::uint64_t segmentOffset_ = 0;
  std::uint32_t segmentData_ = 0;  // data bytes of the current segment
  std::uint32_t segmentDone_ = 0;  // padded bytes of it appended so far
  std::uint32_t progressShift_ = 0;
  // The cluster read last.
  std::vector<std::uint8_t> cluster_;
  std::uint64_t clusterVcn_ = 0;
  bool clusterValid_ = false;
};

}  // namespace ntfs
}  // namespace bravik
