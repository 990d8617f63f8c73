/*
 * Decodes LZNT1 units into decoded-unit positions. lznt1Decode walks the chunk headers and steps
 * over chunks that end at or before `from`. It copies stored chunks and hands compressed ones to
 * decodeChunk. It stops at a 0 header, at the end of the input or at the first chunk at or past
 * `from + count`.
 */
#include "fs/ntfs/Lznt1.h"

#include <cstring>

#include "fs/ntfs/NtfsFormat.h"
#include "base/Endian.h"

namespace bravik::ntfs {

namespace {

// Decodes one compressed chunk from in[s, e) to out[start, limit).
ResultCode decodeChunk(const std::uint8_t* in, std::size_t s, std::size_t e, std::uint8_t* out,
                       std::size_t start, std::size_t limit) {
  std::size_t d = start;
  while (s < e) {
    const std::uint8_t flags = in[s++];
    for (int bit = 0; bit < 8 && s < e; ++bit) {
      if ((flags & (1u << bit)) == 0) {
        if (d >= limit) return kBadCompressedChunk;
        out[d++] = in[s++];
        continue;
      }
      if (s + 2 > e) return kTokenCut;
      const std::uint16_t token = le16(in + s);
      s += 2;
      const std::size_t position = d - start;
      unsigned lengthBits = 12;
      // Example: 16 decoded bytes keep 12 length bits, 17 give 11 and 33 give 10. With 11 bits,
      // token 0x0805 means length 8 and offset 2.
      for (std::size_t p = position - 1; position > 0 && p >= 0x10 && lengthBits > 4; p >>= 1) --lengthBits;
      const std::size_t length = (token & ((1u << lengthBits) - 1)) + 3;
      const std::size_t offset = (static_cast<std::size_t>(token) >> lengthBits) + 1;
      if (offset > position || d + length > limit) return kBadCompressedChunk;
      // Copied byte by byte, so a reference that overlaps its own output repeats recent bytes:
      // offset 1 with length 8 repeats the last byte eight times.
      for (std::size_t i = 0; i < length; ++i, ++d) out[d] = out[d - offset];
    }
  }
  return rc::Ok;
}

}  // namespace

ResultCode lznt1Decode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                       std::size_t outSize, std::size_t from, std::size_t count) {
  const std::size_t to = from + count;
  std::size_t s = 0;
  for (std::size_t chunkStart = 0; chunkStart < to && s + 2 <= inSize; chunkStart += kChunkBytes) {
    const std::uint16_t header = le16(in + s);
    if (header == 0) break;
    // Example: header 0xB123 is a compressed chunk of 292 stored bytes.
    const std::size_t stored = (header & 0x0FFFu) + 1;
    s += 2;
    if (s + stored > inSize || chunkStart >= outSize) return kBadCompressedChunk;
    const std::size_t limit = chunkStart + kChunkBytes < outSize ? chunkStart + kChunkBytes : outSize;
    if (chunkStart + kChunkBytes > from) {
      if (header & 0x8000) {
        const ResultCode code = decodeChunk(in, s, s + stored, out, chunkStart, limit);
        if (failed(code)) return code;
      } else {
        // A stored chunk must be a full chunk that fits whole in `out`.
        if (stored != kChunkBytes || limit - chunkStart != kChunkBytes) return kBadCompressedChunk;
        std::memcpy(out + chunkStart, in + s, kChunkBytes);
      }
    }
    s += stored;
  }
  return rc::Ok;
}

}  // namespace bravik::ntfs
