#pragma once
// The reader that the signature library's processors read a candidate file through: the volume
// of one analyser from the candidate's first sector to the volume's end, one sector being the
// unit it hands to results. Sectors are read through a read-ahead (SectorReadAhead.h) with the
// answers of single-sector reads.
//
// The last three operations say how the reader sees the volume; this one sees it whole (logical
// sector n is the n-th sector from the start). FreeClusterScanReader sees only free clusters.
#include <cstdint>
#include <vector>

#include "base/ResultCode.h"
#include "signatures/SectorReadAhead.h"
#include "sigprobe/SigProbe.h"

namespace bravik {

class FsAnalyzer;

class SectorScanReader : public sigprobe::ScanReader {
 public:
  // The largest piece find() reads at a time.
  static constexpr std::uint32_t kFindChunkBytes = 0x10000;

  // The candidate starts `startOffset` bytes before `sector` (the sector where its signature
  // lies), but not before sector 0.
  SectorScanReader(FsAnalyzer& analyser, std::uint64_t sector, std::uint32_t startOffset);

  // Reads from the position, cut at size(), sector by sector through map(); stops at a sector
  // that cannot be read or that map() does not place (lastError() kUnmappedSector). True when
  // nothing failed or at least one byte was copied. The first read makes size() 0 when the
  // start sector is not usable().
  bool read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) override;
  // The sectors from the start to the volume's end, in bytes.
  std::uint64_t size() override;
  // From the start (an offset <= 0 gives 0), the position or the end (an offset > 0 gives the
  // end); a position outside 0 ... size() is clamped and the result is false.
  bool seek(std::int64_t offset, std::uint64_t* newPosition, sigprobe::SeekOrigin origin) override;
  // Reads up to `limit` bytes in pieces of at most kFindChunkBytes that overlap by the pattern's
  // length less one, so a match across two pieces is found as well.
  bool find(const void* pattern, std::uint32_t length, std::uint64_t limit,
            std::uint64_t* found) override;
  std::uint64_t clusterOf(std::uint64_t offset) override { return offset >> sectorShift_; }
  // Hands the physical sectors of bytes `first` ... `last` to `result` (cut at the volume's end,
  // which also sets the result's size to what is left from `first`).
  bool copyTo(sigprobe::ScanResult* result, std::uint64_t first, std::uint64_t last) override;

  // Whether the logical sectors lie one after the other on the volume.
  virtual bool contiguous() { return true; }
  // Whether the physical `sector` may be part of a candidate.
  virtual bool usable(std::uint64_t) { return true; }
  // The physical sector of logical sector `logical`; -1 when there is none.
  virtual std::int64_t map(std::uint64_t logical) {
    return static_cast<std::int64_t>(startSector_ + logical);
  }

  std::uint64_t startSector() const { return startSector_; }
  std::uint64_t position() const { return position_; }
  // Why the last read stopped short (rc::Ok when it did not).
  ResultCode lastError() const { return lastError_; }

 protected:
  FsAnalyzer& analyser_;
  std::uint64_t startSector_;
  std::uint32_t sectorSize_;
  std::uint32_t sectorShift_;
  std::uint32_t sectorsPerCluster_;

 private:
  bool startTested_ = false;
  std::uint64_t available_;  // sectors from the start sector to the end of the volume
  std::uint64_t position_ = 0;
  SectorReadAhead readAhead_;
  ResultCode lastError_ = rc::Ok;
  std::vector<std::uint8_t> findChunk_;  // the piece find() searches
};

}  // namespace bravik
