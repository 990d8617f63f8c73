// JPEG, GIF, BMP, PNG and PSD pictures. Each is sized by walking its own structure: JPEG by its
// markers up to the first scan and then the end-of-image marker, GIF by its blocks, BMP by its
// header's size field, PNG by its chunks and PSD by its sections and image data.
#include <algorithm>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

// One byte, from the walk's buffer.
bool readByte(FileWalk& walk, std::uint8_t* byte) { return walk.read(byte, 1); }

}  // namespace

// ---- JPEG ----

namespace {

// The end-of-image marker is looked for this far past the first scan's header.
constexpr std::uint64_t kJpegScanWindow = 0xA00000;

// JPEG markers without a length field: restart markers, start and end of image, and TEM.
bool standsAlone(std::uint8_t marker) {
  return (marker >= 0xD0 && marker <= 0xD9) || marker == 0x01;
}

}  // namespace

SIGPROBE_CHECK(checkJpeg) {
  *startOffset = 0;
  return length >= 11 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The markers are walked up to the header of the first scan; the file ends with the first
// end-of-image marker after it (entropy-coded data never holds FF D9).
SIGPROBE_PROCESSOR(processJpeg) {
  FileWalk walk(reader);
  std::uint8_t marker = 0;
  do {
    if (!readByte(walk, &marker) || marker != 0xFF) return false;
    do {
      if (!readByte(walk, &marker)) return false;
    } while (marker == 0xFF);
    if (standsAlone(marker)) continue;
    std::uint8_t field[2];
    if (!walk.read(field, sizeof field)) return false;
    const std::uint16_t length = be16(field);
    if (length < 2 || !walk.skip(length - 2u)) return false;
  } while (marker != 0xDA);
  static constexpr std::uint8_t kEndOfImage[] = {0xFF, 0xD9};
  if (!walk.find(kEndOfImage, sizeof kEndOfImage, kJpegScanWindow)) return false;
  return walk.finish(result, walk.position() + sizeof kEndOfImage);
}

// ---- GIF ----

namespace {

// A walk stops here, and a block of more data sub-blocks than this is refused.
constexpr std::uint64_t kGifWalkLimit = 0x6400000;
constexpr unsigned kGifMaxSubBlocks = 999;

// Skips the colour table that a GIF screen or image descriptor's flags announce.
bool skipGifColourTable(FileWalk& walk, std::uint8_t flags) {
  if ((flags & 0x80) == 0) return true;
  return walk.skip(3u << ((flags & 7) + 1));
}

// Skips GIF data sub-blocks up to and including the zero length that ends them.
bool skipGifSubBlocks(FileWalk& walk) {
  for (unsigned blocks = 0;; ++blocks) {
    std::uint8_t length = 0;
    if (!readByte(walk, &length)) return false;
    if (length == 0) return true;
    if (blocks == kGifMaxSubBlocks || !walk.skip(length)) return false;
  }
}

bool startsGifBlock(std::uint8_t c) { return c == ',' || c == '!' || c == ';'; }

// Reads the byte that starts the next block, passing over any byte that starts none; 0 when the
// walk's limit comes first. False when the bytes end first.
bool nextGifBlock(FileWalk& walk, std::uint8_t* kind) {
  std::uint8_t piece[4096];
  while (walk.position() < kGifWalkLimit) {
    const std::uint64_t start = walk.position();
    const auto length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>({sizeof piece, walk.available() - start, kGifWalkLimit - start}));
    if (length == 0 || !walk.read(piece, length)) return false;
    const std::uint8_t* found = std::find_if(piece, piece + length, startsGifBlock);
    if (found != piece + length) {
      *kind = *found;
      return walk.seek(start + static_cast<std::uint64_t>(found - piece) + 1);
    }
  }
  *kind = 0;
  return true;
}

// The image descriptor after ",", its local colour table and its data.
bool skipGifImage(FileWalk& walk) {
  std::uint8_t descriptor[9];
  std::uint8_t codeSize = 0;
  return walk.read(descriptor, sizeof descriptor) && skipGifColourTable(walk, descriptor[8]) &&
         readByte(walk, &codeSize) && skipGifSubBlocks(walk);
}

}  // namespace

SIGPROBE_CHECK(checkGif) {
  *startOffset = 0;
  return length >= 4 && hasText(bytes, "GIF8");
}

SIGPROBE_PROCESSOR(processGif) {
  FileWalk walk(reader);
  std::uint8_t header[13];  // signature and version, then the logical screen descriptor
  if (!walk.read(header, sizeof header) || !hasText(header, "GIF") ||
      !skipGifColourTable(walk, header[10]))
    return false;
  bool sawImage = false;
  std::uint8_t kind = 0;
  do {
    if (!nextGifBlock(walk, &kind)) return false;
    if (kind == ',') {
      if (!skipGifImage(walk)) return false;
      sawImage = true;
    } else if (kind == '!') {
      std::uint8_t label = 0;
      if (!readByte(walk, &label) || !skipGifSubBlocks(walk)) return false;
    }
  } while (kind == ',' || kind == '!');  // up to the trailer ";" or the walk's limit
  return sawImage && walk.finish(result, walk.position());
}

// ---- BMP ----

namespace {

// The sizes a header may declare.
constexpr std::uint32_t kBmpMinSize = 14;
constexpr std::uint32_t kBmpMaxSize = 0x6400000;

}  // namespace

SIGPROBE_CHECK(checkBmp) {
  *startOffset = 0;
  return length >= 14 && hasText(bytes, "BM");
}

SIGPROBE_PROCESSOR(processBmp) {
  FileWalk walk(reader);
  std::uint8_t header[14];
  if (!walk.read(header, sizeof header) || !hasText(header, "BM")) return false;
  if (le16(header + 6) != 0 || le16(header + 8) != 0) return false;
  const std::uint32_t size = le32(header + 2);
  if (size < kBmpMinSize || size > kBmpMaxSize) return false;
  return walk.finish(result, size);
}

// ---- PNG ----

namespace {

// A longer chunk ends the walk, and so does a position past the last one here.
constexpr std::uint32_t kPngMaxChunkLength = 0xBC2000;
constexpr std::uint64_t kPngLastChunkStart = 0x63FFFFF;

bool isLetter(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isPngChunkType(const std::uint8_t* type) {
  return isLetter(type[0]) && isLetter(type[1]) && isLetter(type[2]) && isLetter(type[3]);
}

}  // namespace

SIGPROBE_CHECK(checkPng) {
  *startOffset = 0;
  return length >= 8 && hasText(bytes, "\x89PNG\r\n\x1A\n");
}

// Chunks are followed from IHDR to IEND; a length or type that cannot be a chunk's ends the file
// where it was read, as the bytes after a damaged or cut end are not the picture's.
SIGPROBE_PROCESSOR(processPng) {
  FileWalk walk(reader);
  std::uint8_t field[8];
  if (!walk.read(field, sizeof field) || !hasText(field, "\x89PNG\r\n\x1A\n")) return false;
  bool sawHeader = false;
  while (walk.position() <= kPngLastChunkStart) {
    if (!walk.read(field, 4)) return false;
    const std::uint32_t length = be32(field);
    if (length > kPngMaxChunkLength) break;
    if (!walk.read(field, 4)) return false;
    if (!isPngChunkType(field)) break;
    if (!sawHeader && !hasText(field, "IHDR")) return false;
    sawHeader = true;
    if (!walk.skip(std::uint64_t{length} + 4)) return false;  // the data and the CRC
    if (hasText(field, "IEND")) break;
  }
  return sawHeader && walk.finish(result, walk.position());
}

// ---- PSD ----

namespace {

// The largest header values accepted.
constexpr std::uint16_t kPsdMaxChannels = 24;
constexpr std::uint32_t kPsdMaxDimension = 30000;
constexpr std::uint16_t kPsdMaxDepth = 16;
constexpr std::uint16_t kPsdMaxMode = 16;

// Skips a PSD section given as a big-endian 32-bit length and its bytes.
bool skipPsdSection(FileWalk& walk) {
  std::uint8_t field[4];
  return walk.read(field, sizeof field) && walk.skip(be32(field));
}

// The image resources section: empty, or at least one resource, which starts "8BIM".
bool skipPsdResources(FileWalk& walk) {
  std::uint8_t field[4];
  if (!walk.read(field, sizeof field)) return false;
  const std::uint32_t length = be32(field);
  if (length == 0) return true;
  if (length < 4 || !walk.read(field, sizeof field) || !hasText(field, "8BIM")) return false;
  return walk.skip(length - 4);
}

// RLE image data: one big-endian 16-bit byte count per row of each channel, then the rows.
bool skipPsdPackedRows(FileWalk& walk, std::uint64_t rows) {
  std::uint8_t counts[4096];
  std::uint64_t total = 0;
  while (rows > 0) {
    const auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, sizeof counts / 2));
    if (!walk.read(counts, piece * 2)) return false;
    for (std::uint32_t i = 0; i < piece; ++i) total += be16(counts + 2 * i);
    rows -= piece;
  }
  return walk.skip(total);
}

}  // namespace

SIGPROBE_CHECK(checkPsd) {
  *startOffset = 0;
  return length >= 4 && hasText(bytes, "8BPS");
}

SIGPROBE_PROCESSOR(processPsd) {
  FileWalk walk(reader);
  std::uint8_t header[26];
  if (!walk.read(header, sizeof header) || !hasText(header, "8BPS")) return false;
  const std::uint64_t channels = be16(header + 12);
  const std::uint64_t height = be32(header + 14);
  const std::uint64_t width = be32(header + 18);
  const std::uint64_t depth = be16(header + 22);
  if (channels > kPsdMaxChannels || height > kPsdMaxDimension || width > kPsdMaxDimension ||
      depth > kPsdMaxDepth || be16(header + 24) > kPsdMaxMode)
    return false;
  // Colour mode data, image resources, layer and mask information.
  if (!skipPsdSection(walk) || !skipPsdResources(walk) || !skipPsdSection(walk)) return false;
  std::uint8_t compression[2];
  if (!walk.read(compression, sizeof compression)) return false;
  switch (be16(compression)) {
    case 0:
      if (!walk.skip(channels * height * width * depth / 8)) return false;
      break;
    case 1:
      if (!skipPsdPackedRows(walk, channels * height)) return false;
      break;
    default:
      return false;
  }
  return walk.finish(result, walk.position());
}

}  // namespace sigprobe
