/*
 * Reads a chunk of sectors for the image writer with one bulk read, then recovers from a short
 * read. The end of the medium fills the rest as unreadable, and a data error falls back to reading
 * sector by sector. Any other error stops with the sectors delivered so far. fillRest fills and
 * lists each unreadable sector, stopping when the bad-sector list fails.
 */
#include "io/ImageChunkRead.h"

namespace bravik {

namespace {

// Fills sectors `from` to `count` - 1 of the chunk as unreadable and notes them.
bool fillRest(ImageInput& input, std::uint64_t first, std::uint32_t from, std::uint32_t count,
              std::uint8_t* buffer, BadSectorList& bad, ChunkRead& result) {
  const std::uint32_t size = input.bytesPerSector();
  for (std::uint32_t i = from; i < count; ++i) {
    input.fillUnreadable(first + i, buffer + static_cast<std::size_t>(i) * size);
    result.listError = bad.add(first + i);
    if (result.listError != 0) {
      // The failing sector is already filled but is not counted as delivered.
      result.delivered = i;
      return false;
    }
  }
  result.delivered = count;
  return true;
}

}  // namespace

ChunkRead readImageChunk(ImageInput& input, std::uint64_t first, std::uint32_t count,
                         std::uint8_t* buffer, BadSectorList& bad) {
  ChunkRead result;
  const std::uint32_t size = input.bytesPerSector();
  ResultCode error = 0;
  const std::uint32_t got = input.read(first, count, buffer, error);
  if (got >= count) {
    result.delivered = count;
    return result;
  }
  // A short read with no error means the medium ended after `got` sectors.
  if (error == 0) {  // the medium ended inside the chunk
    fillRest(input, first, got, count, buffer, bad, result);
    return result;
  }
  if (error != rc::WinDataError) {
    result.readError = error;
    result.delivered = got;
    return result;
  }
  // Sectors before `got` came from the bulk read; only the rest are retried one at a time.
  for (std::uint32_t i = got; i < count; ++i) {
    std::uint8_t* at = buffer + static_cast<std::size_t>(i) * size;
    if (input.read(first + i, 1, at, error) == 1) continue;
    // The medium ended partway through the chunk, so this sector and all after it are filled.
    if (error == 0) {
      fillRest(input, first, i, count, buffer, bad, result);
      return result;
    }
    if (error != rc::WinDataError) {
      result.readError = error;
      result.delivered = i;
      return result;
    }
    // Fills and lists only sector i. If the list fails, delivered stays at i and the chunk stops.
    if (!fillRest(input, first, i, i + 1, buffer, bad, result)) return result;
  }
  result.delivered = count;
  return result;
}

}  // namespace bravik
