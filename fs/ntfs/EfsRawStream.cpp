/*
 * Builds the raw backup stream of an encrypted file one block at a time. produce hands out bytes
 * from the pending_ buffer and, only once all of them are taken, calls refill, which advances a
 * phase machine (Start, NextStream, Segment, End) until something is pending. Start appends the
 * file header and the key metadata read from the record. Each non-empty stream then gets a stream
 * header from beginStream, followed by segments: each is a header from appendSegmentHeader and
 * 512-aligned data pieces from appendDataPiece, taken from the resident value or from clusters
 * mapped through the stream's runs, with the last cluster cached.
 */
#include "fs/ntfs/EfsRawStream.h"

#include <algorithm>
#include <cstring>

#include "services/OperationReport.h"
#include "fs/FsAnalyzer.h"
#include "fs/RecoveryControl.h"
#include "base/Endian.h"
#include "services/TextIds.h"

namespace bravik::ntfs {

namespace {

constexpr std::uint32_t kHeaderVersion = 0x100;
constexpr std::uint16_t kKeyStreamName = 0x1910;
constexpr std::uint32_t kSegmentFields = 48;  // a segment header up to its padded-size field
constexpr std::uint32_t kSegmentUnitStep = 0x1010000;
constexpr std::uint32_t kSegmentMark = 0x1010B;

// Step must be non-zero; e.g. roundUp(700, 512) = 1024 and roundUp(1024, 512) = 1024.
std::uint32_t roundUp(std::uint32_t value, std::uint32_t step) { return (value + step - 1) / step * step; }

// Grows the vector first so the little-endian write lands in the four new bytes at its end.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.resize(out.size() + 4);
  putLe32(out.data() + out.size() - 4, value);
}

void put64(std::vector<std::uint8_t>& out, std::uint64_t value) {
  out.resize(out.size() + 8);
  putLe64(out.data() + out.size() - 8, value);
}

// Low byte first and no terminator, so u"NTFS" adds exactly 8 bytes.
void putUnits(std::vector<std::uint8_t>& out, std::u16string_view units) {
  for (const char16_t unit : units) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
}

// The block-size exponent a segment of `dataSize` bytes records.
std::uint32_t segmentExponent(std::uint32_t dataSize) {
  // Full segments of 0x10000 bytes fall through every k and get 16. 1000 bytes gives 11 (2048 -
  // 512 >= 1000). 2048 gives 11 through the equality. 1600 gives 12.
  for (std::uint32_t k = 11; k <= 15; ++k) {
    const std::uint32_t block = 1u << k;
    if (block - EfsRawStream::kBlockAlign >= dataSize || block == dataSize) return k;
  }
  return 16;
}

}  // namespace

EfsRawStream::EfsRawStream(FileRecord& record, std::vector<EfsDataStream> streams,
                           RecoveryControl* job, OperationReport* report)
    : record_(record), streams_(std::move(streams)), job_(job), report_(report) {}

// One call copies from a single pending batch only, so it may return fewer bytes than asked even
// when more of the stream follows. A capacity of 0 returns without touching any state.
ResultCode EfsRawStream::produce(std::uint8_t* buffer, std::uint32_t& length) {
  const std::uint32_t capacity = length;
  length = 0;
  if (capacity == 0) return rc::Ok;
  if (pendingAt_ == pending_.size()) {
    pending_.clear();
    pendingAt_ = 0;
    // A stop request is seen only between batches. Setting End makes refill add nothing, so the
    // caller gets length 0 as at a normal end.
    if (job_ && job_->cancelled()) phase_ = Phase::End;
    const ResultCode error = refill();
    // After a failure the stream is left ended with nothing pending, so later calls return Ok with
    // length 0.
    if (failed(error)) {
      phase_ = Phase::End;
      pending_.clear();
      return error;
    }
  }
  // The cast is exact because the result never exceeds the 32-bit capacity.
  length = static_cast<std::uint32_t>(std::min<std::size_t>(capacity, pending_.size() - pendingAt_));
  if (length != 0) std::memcpy(buffer, pending_.data() + pendingAt_, length);
  pendingAt_ += length;
  return rc::Ok;
}

ResultCode EfsRawStream::refill() {
  // Every pass appends bytes or moves on to the next segment, stream or phase, so the loop ends
  // after the last stream.
  while (pending_.empty() && phase_ != Phase::End) {
    switch (phase_) {
      case Phase::Start: {
        phase_ = Phase::NextStream;
        const ResultCode error = appendKeyBlocks();
        if (failed(error)) return error;
        break;
      }
      case Phase::NextStream: {
        // Past the last stream the machine ends; refill's loop then exits with nothing pending.
        if (streamIndex_ >= streams_.size()) {
          phase_ = Phase::End;
          break;
        }
        const EfsDataStream& stream = streams_[streamIndex_];
        // A zero-size stream is skipped entirely: it gets no stream header and no segment.
        if (stream.size == 0) {
          ++streamIndex_;
          break;
        }
        phase_ = Phase::Segment;
        const ResultCode error = beginStream(stream);
        if (failed(error)) return error;
        break;
      }
      case Phase::Segment: {
        // Each call appends one piece and returns. With a size of 100000, the first segment
        // carries 65536 bytes; 100000 - 0 > 65536, so a second segment at offset 65536 holds 34464
        // bytes padded to 34816. Then 100000 - 65536 <= 65536 moves on to the next stream.
        if (segmentDone_ < roundUp(segmentData_, kBlockAlign)) return appendDataPiece();
        if (streams_[streamIndex_].size - segmentOffset_ <= kSegmentBytes) {
          ++streamIndex_;
          phase_ = Phase::NextStream;
          break;
        }
        segmentOffset_ += kSegmentBytes;
        // Every segment after the first has a header part of exactly kBlockAlign bytes.
        appendSegmentHeader(kBlockAlign);
        break;
      }
      case Phase::End:
        break;
    }
  }
  return rc::Ok;
}

ResultCode EfsRawStream::appendKeyBlocks() {
  // The key metadata: the record's $LOGGED_UTILITY_STREAM named "$EFS", found in the record
  // itself or through its attribute list (a "$TXF_DATA" stream beside it is not key metadata).
  const AttrName attrName = &kEfsStreamName;
  std::uint64_t size = 0, allocated = 0;
  // sizes zeroes both outputs first, so a missing attribute leaves a metadata size of 0.
  record_.sizes(AttrLoggedUtilityStream, attrName, size, allocated);
  // The cap keeps the 32-bit cast exact and bounds the pending buffer.
  if (size > kMaxMetadata) return kRecordTooLarge;
  const auto metadataSize = static_cast<std::uint32_t>(size);

  put32(pending_, kHeaderVersion);
  putUnits(pending_, u"ROBS");
  put32(pending_, 0);
  put32(pending_, 0);

  // The length covers this whole header: 4 + 8 + 3 * 4 + 4 + 2 = 30 bytes.
  put32(pending_, 30);
  putUnits(pending_, u"NTFS");
  for (int i = 0; i < 3; ++i) put32(pending_, 0);
  put32(pending_, 2);
  putUnits(pending_, std::u16string(1, static_cast<char16_t>(kKeyStreamName)));

  // The 16 extra bytes are this block's own length, tag and zero fields.
  put32(pending_, metadataSize + 16);
  putUnits(pending_, u"GURE");
  put32(pending_, 0);
  const std::size_t at = pending_.size();
  pending_.resize(at + metadataSize);
  // A short read of the metadata ends the whole stream.
  if (record_.readData(AttrLoggedUtilityStream, attrName, pending_.data() + at, 0, metadataSize, report_) !=
      metadataSize)
    return rc::WinDataError;
  return rc::Ok;
}

ResultCode EfsRawStream::beginStream(const EfsDataStream& stream) {
  const AttrName name = stream.named ? &stream.name : nullptr;
  // Streams above 0x0FFFFFFF bytes report progress in units of 256 bytes; e.g. 0x100000000 bytes
  // gives a range of 0x1000000.
  progressShift_ = stream.size > 0x0FFFFFFF ? 8 : 0;
  if (job_ && job_->progress) {
    job_->progress->setRange(static_cast<std::uint32_t>(stream.size >> progressShift_));
    job_->progress->setPosition(0);
  }
  runs_.clear();
  value_.clear();
  // The cached cluster belongs to the previous stream's runs, so it must not be reused.
  clusterValid_ = false;
  // parts orders the parts by first VCN, so runs_ stays in VCN order for the binary search in
  // loadCluster. A part whose run list fails to decode appends nothing but marks the stream
  // unusable.
  const std::vector<Attribute> parts = record_.parts(AttrData, name, resident_);
  bool usable = !parts.empty();
  for (const Attribute& part : parts) {
    std::vector<DataRun> runs;
    usable = usable && part.runs(runs);
    runs_.insert(runs_.end(), runs.begin(), runs.end());
  }
  if (resident_) {
    // A resident value is read whole up front.
    if (stream.size > kMaxRecordBytes) return kRecordTooLarge;
    value_.resize(static_cast<std::size_t>(stream.size));
    if (record_.readData(AttrData, name, value_.data(), 0, static_cast<std::uint32_t>(value_.size()), report_) !=
        value_.size())
      return rc::WinDataError;
  } else if (!usable) {
    if (report_) report_->addResourceLine(ReportLineKind::Error, TextId::StreamMissing);
    return rc::PositionNotReached;
  }

  // The stream header: ":" name ":$DATA".
  std::u16string tag = u":" + stream.name + u":$DATA";
  // The tag is n + 7 units, so the length is 28 + 2(n + 7) = 2n + 42. The 28 covers the length,
  // tag, three zeros and the tag-size field.
  const auto headerLength = static_cast<std::uint32_t>(28 + 2 * tag.size());
  put32(pending_, headerLength);
  putUnits(pending_, u"NTFS");
  for (int i = 0; i < 3; ++i) put32(pending_, 0);
  put32(pending_, static_cast<std::uint32_t>(2 * tag.size()));
  putUnits(pending_, tag);
  segmentOffset_ = 0;
  // The header part makes the stream header plus segment header end on a 512 boundary. For the
  // unnamed stream: 42 + 48 = 90 rounds to 512, so the header part is 470.
  appendSegmentHeader(roundUp(headerLength + kSegmentFields, kBlockAlign) - headerLength);
  return rc::Ok;
}

void EfsRawStream::appendSegmentHeader(std::uint32_t headerPart) {
  const std::uint64_t size = streams_[streamIndex_].size;
  // The remaining bytes are always positive here: segments start only while data is left.
  segmentData_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(kSegmentBytes, size - segmentOffset_));
  segmentDone_ = 0;
  const std::uint32_t padded = roundUp(segmentData_, kBlockAlign);
  const std::size_t start = pending_.size();
  // The ten fields written below take 4 + 8 + 4 + 8 + 6 * 4 = 48 bytes, which is kSegmentFields.
  // Every header part passed in is at least that, so the resize only pads with zeros.
  put32(pending_, headerPart + padded);
  putUnits(pending_, u"GURE");
  put32(pending_, 0);
  put64(pending_, segmentOffset_);
  put32(pending_, headerPart - 16);
  put32(pending_, segmentData_);
  put32(pending_, segmentData_);
  put32(pending_, segmentExponent(segmentData_) * kSegmentUnitStep);
  put32(pending_, kSegmentMark);
  put32(pending_, padded);
  pending_.resize(start + headerPart, 0);
}

ResultCode EfsRawStream::appendDataPiece() {
  // The last piece is rounded up, so it reads past the data into whatever follows on the disk.
  // With 34464 data bytes and 32768 done, the piece is min(16384, 1696) = 1696, rounded to 2048.
  // That brings segmentDone_ to 34816 and ends the segment.
  const std::uint32_t piece = roundUp(std::min(kReadPiece, segmentData_ - segmentDone_), kBlockAlign);
  const ResultCode error = appendStored(segmentOffset_ + segmentDone_, piece);
  if (failed(error)) return error;
  segmentDone_ += piece;
  if (job_ && job_->progress) {
    // Padding can run past the stream's end, so progress is clamped to its size.
    const std::uint64_t done = std::min(streams_[streamIndex_].size, segmentOffset_ + segmentDone_);
    job_->progress->setPosition(static_cast<std::uint32_t>(done >> progressShift_));
  }
  return rc::Ok;
}

ResultCode EfsRawStream::appendStored(std::uint64_t offset, std::uint32_t length) {
  const std::size_t start = pending_.size();
  // The appended range is zero-filled first, so any byte not copied reads as zero.
  pending_.resize(start + length, 0);
  std::uint8_t* out = pending_.data() + start;
  if (resident_) {
    // A resident value is stored in the record; past its end the stream reads as zeros.
    if (offset < value_.size())
      std::memcpy(out, value_.data() + offset, std::min<std::size_t>(length, value_.size() - offset));
    return rc::Ok;
  }
  const std::uint32_t clusterBytes = record_.analyser().bytesPerCluster();
  // Guards the divisions below.
  if (clusterBytes == 0) return rc::PositionNotReached;
  // Every pass copies at least one byte.
  for (std::uint32_t done = 0; done < length;) {
    const std::uint64_t position = offset + done;
    const ResultCode error = loadCluster(position / clusterBytes);
    if (failed(error)) return error;
    const auto within = static_cast<std::uint32_t>(position % clusterBytes);
    const std::uint32_t take = std::min(clusterBytes - within, length - done);
    std::memcpy(out + done, cluster_.data() + within, take);
    done += take;
  }
  return rc::Ok;
}

ResultCode EfsRawStream::loadCluster(std::uint64_t vcn) {
  // Consecutive pieces mostly fall in the same cluster, so it is not read again.
  if (clusterValid_ && clusterVcn_ == vcn) return rc::Ok;
  FsAnalyzer& analyser = record_.analyser();
  const std::uint32_t clusterBytes = analyser.bytesPerCluster();
  cluster_.assign(clusterBytes, 0);
  // The cache stays invalid until the load succeeds, so a failed read is never reused.
  clusterValid_ = false;
  // Sparse clusters, and clusters past the runs, are zeros.
  // The runs of all parts are in VCN order.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), vcn,
                              [](std::uint64_t v, const DataRun& r) { return v < r.vcn; });
  // upper_bound finds the first run starting after the VCN, and the run before it is the only one
  // that can hold it. With runs at VCN 0 (8 clusters) and 8 (4 clusters), VCN 9 steps back to the
  // run at 8, and 9 < 12 gives that run's LCN + 1.
  if (run != runs_.begin() && vcn < (--run)->end() && !run->sparse()) {
    const std::uint64_t lcn = static_cast<std::uint64_t>(run->lcn) + (vcn - run->vcn);
    const std::uint32_t spc = analyser.sectorsPerCluster();
    const std::uint64_t first = lcn * spc;
    ResultCode error = rc::Ok;
    // Unreadable sectors inside the volume read as zeros, as in every other recovered file.
    bool read = false;
    // The division checks that the sector number did not overflow; the cluster must also end
    // within the volume.
    if (first / spc == lcn && first + spc <= analyser.totalSectors())
      read = analyser.ReadClusters(first, 1, cluster_.data(), cluster_.size(), error, true);
    if (!read) {
      // A read refused without an error code, or a cluster outside the volume, still ends the
      // stream with a code.
      if (succeeded(error)) error = rc::PositionNotReached;
      if (report_) {
        report_->addResourceLine(ReportLineKind::Warning, TextId::ReadError, {error});
        report_->addResourceLine(ReportLineKind::Plain, TextId::ClusterNumber, {static_cast<unsigned long long>(lcn)});
      }
      return error;
    }
  }
  clusterVcn_ = vcn;
  clusterValid_ = true;
  return rc::Ok;
}

}  // namespace bravik::ntfs
