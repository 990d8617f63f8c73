/*
 * Reads a candidate from a start sector fixed in the constructor. read() splits the byte position
 * into a logical sector and an offset inside it, map() gives the physical sector, and the
 * read-ahead gives its bytes. seek(), read() and find() share position_: find() leaves it on a
 * match and restores it otherwise. copyTo() turns byte ranges into physical sector ranges through
 * the same map() and usable().
 */
#include "signatures/SectorScanReader.h"

#include <algorithm>
#include <cstring>

#include "fs/FsAnalyzer.h"

namespace bravik {

SectorScanReader::SectorScanReader(FsAnalyzer& analyser, std::uint64_t sector,
                                   std::uint32_t startOffset)
    : analyser_(analyser),
      sectorSize_(analyser.bytesPerSector()),
      sectorShift_(analyser.sectorShift()),
      sectorsPerCluster_(analyser.sectorsPerCluster()),
      readAhead_(analyser, analyser.totalSectors()) {
  // The start offset only counts whole sectors. With 512-byte sectors and startOffset 1500, back
  // is 2, so a signature in sector 100 gives start sector 98.
  const std::uint64_t back = startOffset >> sectorShift_;
  startSector_ = sector > back ? sector - back : 0;
  const std::uint64_t total = analyser.totalSectors();
  // A start at or past the volume's end leaves available_, and so size(), at 0.
  available_ = total > startSector_ ? total - startSector_ : 0;
}

std::uint64_t SectorScanReader::size() { return available_ * sectorSize_; }

bool SectorScanReader::read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  lastError_ = rc::Ok;
  if (!buffer || sectorSize_ == 0) return false;
  if (!startTested_) {
    startTested_ = true;
    // The start sector is tested once, on the first read; if it is not usable, this read and every
    // later one copy nothing.
    if (!usable(startSector_)) available_ = 0;
  }
  const std::uint64_t end = size();
  const std::uint64_t left = position_ < end ? end - position_ : 0;
  std::uint64_t wanted = std::min<std::uint64_t>(count, left);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint32_t copied = 0;
  while (wanted > 0) {
    // With 512-byte sectors, position 1300 is logical sector 2, and inSector below comes out as
    // 276.
    const std::int64_t physical = map(position_ >> sectorShift_);
    if (physical < 0) {
      lastError_ = kUnmappedSector;
      break;
    }
    const std::uint8_t* sector =
        readAhead_.sector(static_cast<std::uint64_t>(physical), lastError_);
    if (!sector) break;
    // Offsets count in units of 1 << sectorShift_ (the sector size itself, as sector sizes are
    // powers of two), which never exceed the sector read.
    const std::uint32_t unit = 1u << sectorShift_;
    const auto inSector = static_cast<std::uint32_t>(position_ & (unit - 1));
    const auto take = static_cast<std::uint32_t>(std::min<std::uint64_t>(unit - inSector, wanted));
    std::memcpy(out + copied, sector + inSector, take);
    copied += take;
    position_ += take;
    wanted -= take;
  }
  if (bytesRead) *bytesRead = copied;
  // A short read still succeeds when bytes were copied; the reason it stopped stays in
  // lastError().
  return lastError_ == rc::Ok || copied > 0;
}

bool SectorScanReader::seek(std::int64_t offset, std::uint64_t* newPosition,
                            sigprobe::SeekOrigin origin) {
  const std::uint64_t end = size();
  std::uint64_t base = 0;
  switch (origin) {
    case sigprobe::kSeekStart:
      if (offset <= 0) offset = 0;
      break;
    case sigprobe::kSeekCurrent:
      base = position_;
      break;
    case sigprobe::kSeekEnd:
      base = end;
      if (offset > 0) offset = 0;
      break;
    default:
      if (newPosition) *newPosition = position_;
      return false;
  }
  std::uint64_t target = 0;
  bool inside = true;
  if (offset < 0) {
    // Negating offset + 1 instead of offset keeps INT64_MIN from overflowing; offset -5 gives back
    // = 4 + 1 = 5.
    const std::uint64_t back = static_cast<std::uint64_t>(-(offset + 1)) + 1;
    if (back > base) inside = false;
    else target = base - back;
  } else {
    const auto ahead = static_cast<std::uint64_t>(offset);
    target = ahead > UINT64_MAX - base ? UINT64_MAX : base + ahead;
  }
  if (target > end) {
    target = end;
    inside = false;
  }
  position_ = target;
  if (newPosition) *newPosition = position_;
  return inside;
}

bool SectorScanReader::find(const void* pattern, std::uint32_t length, std::uint64_t limit,
                            std::uint64_t* found) {
  if (!pattern || length == 0) return false;
  const auto* wanted = static_cast<const std::uint8_t*>(pattern);
  const std::uint64_t begin = position_;
  if (findChunk_.size() < kFindChunkBytes) findChunk_.resize(kFindChunkBytes);
  std::vector<std::uint8_t>& chunk = findChunk_;
  std::uint64_t offset = begin;
  while (offset - begin < limit) {
    const auto ask = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kFindChunkBytes, limit - (offset - begin)));
    position_ = offset;
    std::uint32_t got = 0;
    // position_ is set from offset before each read, because read() moves it; a piece shorter than
    // the pattern ends the search.
    if (!read(chunk.data(), ask, &got) || got < length) break;
    const std::uint8_t* from = chunk.data();
    // This cannot wrap, because got is at least length here.
    const std::uint8_t* last = chunk.data() + (got - length);  // the last start that fits
    while (from <= last) {
      const auto* hit = static_cast<const std::uint8_t*>(
          std::memchr(from, wanted[0], static_cast<std::size_t>(last - from) + 1));
      if (!hit) break;
      if (std::memcmp(hit, wanted, length) == 0) {
        position_ = offset + static_cast<std::uint64_t>(hit - chunk.data());
        if (found) *found = position_;
        return true;
      }
      from = hit + 1;
    }
    if (got < ask) break;
    // The next piece repeats the last length - 1 bytes. A full 65536-byte piece and a 4-byte
    // pattern advance offset by 65533.
    offset += got - (length - 1);
  }
  position_ = begin;
  return false;
}

bool SectorScanReader::copyTo(sigprobe::ScanResult* result, std::uint64_t first,
                              std::uint64_t last) {
  if (!result) return false;
  std::uint64_t e = clusterOf(first);
  std::uint64_t f = clusterOf(last);
  // A last sector past the volume is cut to the final one, and the size is set from e. For
  // example, available 100, e 90 and 512-byte sectors give 10 × 512 = 5120 bytes.
  if (f >= available_) {
    if (available_ == 0) return false;
    f = available_ - 1;
    if (f >= e) result->setSize((available_ - e) * sectorSize_);
  }
  if (f < e) return false;
  if (contiguous()) {
    result->addClusterRange(static_cast<std::uint64_t>(map(e)), static_cast<std::uint64_t>(map(f)));
    return true;
  }
  // Each run starts at map(e) and grows while the next physical sector is usable(), moving the
  // logical e along with it. An unusable first sector stops the loop with n above 0.
  std::uint64_t n = f - e + 1;
  while (n > 0) {
    const std::int64_t p = map(e);
    if (p < 0) break;
    const auto from = static_cast<std::uint64_t>(p);
    std::uint64_t i = from;
    while (n > 0 && usable(i)) {
      ++i;
      ++e;
      --n;
    }
    if (i == from) break;
    result->addClusterRange(from, i - 1);
  }
  // True only when every sector up to f was handed over.
  return n == 0;
}

}  // namespace bravik
