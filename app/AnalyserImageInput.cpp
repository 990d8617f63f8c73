/*
 * Adapts an open file-system analyser to the image writer's input. Reads go straight to the
 * analyser's sector reads, and an unreadable sector is zero-filled, with the descriptor's boot
 * copy put back at the analyser's boot sector index.
 */
#include "app/AnalyserImageInput.h"

#include <algorithm>
#include <cstring>

namespace bravik {

AnalyserImageInput::AnalyserImageInput(std::unique_ptr<FsAnalyzer> analyser)
    : analyser_(std::move(analyser)), totalSectors_(analyser_->totalSectors()) {}

std::uint32_t AnalyserImageInput::read(std::uint64_t first, std::uint32_t count, std::uint8_t* buffer,
                                       ResultCode& error) {
  // The product is taken in size_t, so for example 8 sectors of 512 bytes ask for 4096 bytes
  // without 32-bit wrap.
  const std::size_t bytes = static_cast<std::size_t>(count) * analyser_->bytesPerSector();
  return analyser_->ReadSectors(first, buffer, bytes, error, count, false);
}

void AnalyserImageInput::fillUnreadable(std::uint64_t sector, std::uint8_t* buffer) {
  const std::uint32_t size = analyser_->bytesPerSector();
  std::memset(buffer, 0, size);
  const std::uint8_t* copy = analyser_->source() ? analyser_->source()->BootCopy() : nullptr;
  // At most 512 bytes of the copy go in, fewer when sectors are smaller; any other unreadable
  // sector stays all zero.
  if (copy && sector == analyser_->bootSectorIndex()) std::memcpy(buffer, copy, std::min<std::size_t>(512, size));
}

}  // namespace bravik
