#pragma once
// LZNT1, the compression of NTFS compression units. A unit is a series of chunks of up to 4096
// decoded bytes, each with a 16-bit header (bit 15: compressed; low 12 bits + 1: stored size
// after the header; a 0 header ends the data). A compressed chunk is a series of flag bytes, each
// governing 8 tokens: a clear bit a literal byte, a set bit a 16-bit back reference whose length
// part has 12 bits while fewer than 17 bytes of the chunk are decoded and one bit less each time
// that position passes the next power of two (length = part + 3, offset = rest + 1).
#include <cstddef>
#include <cstdint>

#include "base/ResultCode.h"

namespace bravik::ntfs {

// Decodes the chunks of the compressed unit `in` that cover bytes [from, from + count) of the
// decoded unit into `out` (decoded unit positions; `outSize` bytes, zero-filled by the caller).
// Chunks outside that range are stepped over, and what no chunk covers stays zero.
// 0, kTokenCut (a token cut by the end of the data) or kBadCompressedChunk.
ResultCode lznt1Decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                       std::size_t outSize, std::size_t from, std::size_t count);

}  // namespace bravik::ntfs
