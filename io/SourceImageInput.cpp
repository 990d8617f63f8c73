/*
 * Adapts an open sector source to the image writer's input. Reads go to the source in the caller's
 * sector size, and a sector it cannot deliver is handed on as zeros.
 */
#include "io/SourceImageInput.h"

#include <cstring>

namespace bravik {

// The shift starts at 9 and rises until 1 << shift reaches the sector size, stopping at 16: 4096
// takes it from 9 to 12.
SourceImageInput::SourceImageInput(Ref<SectorSource> source, std::uint64_t totalSectors,
                                   std::uint32_t bytesPerSector)
    : source_(std::move(source)), totalSectors_(totalSectors), bytesPerSector_(bytesPerSector) {
  while ((1u << shift_) < bytesPerSector_ && shift_ < 16) ++shift_;
}

std::uint32_t SourceImageInput::read(std::uint64_t first, std::uint32_t count, std::uint8_t* buffer,
                                     ResultCode& error) {
  error = 0;
  // Count is widened before multiplying, so the byte size is computed in size_t rather than in 32
  // bits.
  const std::size_t bytes = static_cast<std::size_t>(count) * bytesPerSector_;
  return source_->Read(first, buffer, bytes, error, count, shift_, false);
}

void SourceImageInput::fillUnreadable(std::uint64_t, std::uint8_t* buffer) {
  std::memset(buffer, 0, bytesPerSector_);
}

}  // namespace bravik
