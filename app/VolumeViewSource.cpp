/*
 * Gives a sector viewer byte-addressed access to a volume over an ImageInput. open prefers the
 * file system analyser, with its sector count and cluster size; when allowed, it falls back to the
 * raw source with no clusters. readAt splits each byte range into partial sectors, copied through
 * a one-sector bounce buffer, and whole runs that readSectors places straight into the caller's
 * buffer.
 */
#include "app/VolumeViewSource.h"

#include <algorithm>
#include <cstring>

#include "app/AnalyserImageInput.h"
#include "app/ImageInputOpening.h"
#include "fs/AnalyzerFactory.h"

namespace bravik {

namespace {

// Sectors read straight into the caller's buffer per request.
constexpr std::uint32_t kSectorsPerRead = 128;

}  // namespace

Ref<SectorViewSource> VolumeViewSource::open(SourceInfo* volume, bool anySource, ResultCode& error) {
  error = 0;
  if (!volume) {
    error = rc::kNoVolume;
    return nullptr;
  }
  std::unique_ptr<FsAnalyzer> analyser = createAnalyser(*volume, anySource, nullptr);
  // An analyser that reports 0 bytes per sector is treated as no analyser.
  if (analyser && analyser->bytesPerSector() != 0) {
    const std::uint32_t clusterSize = analyser->bytesPerCluster();
    return Ref<SectorViewSource>::adopt(
        new VolumeViewSource(std::make_unique<AnalyserImageInput>(std::move(analyser)), clusterSize));
  }
  if (!anySource) {
    error = rc::kViewNoAnalyser;
    return nullptr;
  }
  std::unique_ptr<ImageInput> input = openImageInput(*volume, true, nullptr, error);
  if (!input || input->bytesPerSector() == 0) {
    // error keeps the source's own open error; kViewNoAnalyser is set only when the open reported
    // none, as for an input with zero sector size.
    if (error == 0) error = rc::kViewNoAnalyser;
    return nullptr;
  }
  return Ref<SectorViewSource>::adopt(new VolumeViewSource(std::move(input), 0));
}

// The initializers read input_ after it is moved in, which needs input_ declared before the sizes;
// bounce_ holds exactly one sector.
VolumeViewSource::VolumeViewSource(std::unique_ptr<ImageInput> input, std::uint32_t clusterSize)
    : input_(std::move(input)),
      totalSize_(input_->totalSectors() * input_->bytesPerSector()),
      sectorSize_(input_->bytesPerSector()),
      clusterSize_(clusterSize),
      bounce_(sectorSize_) {}

std::uint32_t VolumeViewSource::readSectors(std::uint64_t first, std::uint32_t count, std::uint8_t* out) {
  std::uint32_t done = 0;
  while (done < count) {
    ResultCode error = 0;
    const std::uint32_t got = input_->read(first + done, count - done, out + std::size_t{done} * sectorSize_, error);
    done += std::min(got, count - done);
    if (done == count) break;
    // With an error, the first undelivered sector is unreadable: the input fills it in place, it
    // is counted, and the loop goes on after it.
    if (error == 0) break;  // the medium ended
    input_->fillUnreadable(first + done, out + std::size_t{done} * sectorSize_);
    ++done;
  }
  return done;
}

std::uint32_t VolumeViewSource::readAt(std::uint64_t offset, std::uint32_t count, void* buffer) {
  if (offset >= totalSize_) return 0;
  count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, totalSize_ - offset));
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::uint32_t copied = 0;
  while (copied < count) {
    const std::uint64_t at = offset + copied;
    const std::uint64_t sector = at / sectorSize_;
    const auto inner = static_cast<std::uint32_t>(at % sectorSize_);
    const std::uint32_t remaining = count - copied;
    // A start inside a sector or a tail shorter than one goes through bounce_: with 512-byte
    // sectors, offset 700 and count 100 read sector 1 and copy its bytes 188 to 287.
    if (inner != 0 || remaining < sectorSize_) {
      if (readSectors(sector, 1, bounce_.data()) != 1) break;
      const std::uint32_t take = std::min(sectorSize_ - inner, remaining);
      std::memcpy(out + copied, bounce_.data() + inner, take);
      copied += take;
      continue;
    }
    const std::uint32_t want = std::min(remaining / sectorSize_, kSectorsPerRead);
    const std::uint32_t got = readSectors(sector, want, out + copied);
    copied += got * sectorSize_;
    // A short run ends the read, returning only what was copied.
    if (got < want) break;
  }
  return copied;
}

}  // namespace bravik
