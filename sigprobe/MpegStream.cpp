// MPEG program streams (MPEG-1 system and MPEG-2 program streams) and MPEG-1/2 video streams,
// sized by a walk over their start codes (00 00 01 xx). Video headers and pack headers are read
// bit by bit to their end; system headers and packets are skipped by their 16-bit length; other
// start codes (pictures, slices, user data) are passed over. Between start codes the walk looks
// a limited distance for the next one: the stream ends where none follows, or after the program
// end code.
#include <algorithm>
#include <cstdint>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint8_t kFirstSlice = 0x01;
constexpr std::uint8_t kLastSlice = 0xAF;
constexpr std::uint8_t kSequenceHeader = 0xB3;
constexpr std::uint8_t kExtension = 0xB5;
constexpr std::uint8_t kGroupHeader = 0xB8;
constexpr std::uint8_t kProgramEnd = 0xB9;
constexpr std::uint8_t kPackHeader = 0xBA;
// The system header and every stream id after it carry a 16-bit length.
constexpr std::uint8_t kSystemHeader = 0xBB;

// How far the walk looks for the next start code: slices are followed by their coded data.
constexpr std::uint32_t kResyncLimit = 1024;
constexpr std::uint32_t kSliceResyncLimit = 66560;
// A stream has more than four start codes.
constexpr std::uint64_t kMinStartCodes = 5;

constexpr std::uint32_t kStartCodeLength = 4;
constexpr std::uint32_t kQuantiserMatrixBits = 64 * 8;

// Reads fields most significant bit first, taking whole bytes from the walk; when a header is
// done, the walk stands on the byte after its last bit, where the next start code is looked for.
class BitReader {
 public:
  explicit BitReader(FileWalk& walk) : walk_(walk) {}

  // The next `count` bits, at most 32.
  bool read(std::uint32_t count, std::uint32_t& value) {
    value = 0;
    while (count > 0) {
      if (bitsLeft_ == 0) {
        if (!walk_.read(&byte_, 1)) return false;
        bitsLeft_ = 8;
      }
      const std::uint32_t take = std::min(count, bitsLeft_);
      bitsLeft_ -= take;
      value = (value << take) | ((byte_ >> bitsLeft_) & ((1u << take) - 1));
      count -= take;
    }
    return true;
  }

  bool flag(bool& value) {
    std::uint32_t bit = 0;
    if (!read(1, bit)) return false;
    value = bit != 0;
    return true;
  }

  bool skip(std::uint32_t count) {
    const std::uint32_t inByte = std::min(count, bitsLeft_);
    bitsLeft_ -= inByte;
    count -= inByte;
    std::uint32_t rest = 0;
    return walk_.skip(count / 8) && read(count % 8, rest);
  }

 private:
  FileWalk& walk_;
  std::uint8_t byte_ = 0;
  std::uint32_t bitsLeft_ = 0;
};

// What the picture display extension's length depends on: the sequence extension's progressive
// flag and the latest picture coding extension's fields.
struct PictureState {
  bool progressiveSequence = false;
  std::uint32_t pictureStructure = 3;  // a frame picture
  bool topFieldFirst = false;
  bool repeatFirstField = false;

  std::uint32_t frameCentreOffsets() const {
    if (progressiveSequence) return repeatFirstField ? (topFieldFirst ? 3 : 2) : 1;
    if (pictureStructure != 3) return 1;
    return repeatFirstField ? 3 : 2;
  }
};

// A load flag, then the 64 matrix entries when it is set.
bool skipQuantiserMatrix(BitReader& bits) {
  bool load = false;
  return bits.flag(load) && (!load || bits.skip(kQuantiserMatrixBits));
}

// Sizes, aspect ratio, frame rate, bit rate, marker, buffer size, constrained flag; then the
// intra and non-intra matrices.
bool parseSequenceHeader(BitReader& bits) {
  return bits.skip(62) && skipQuantiserMatrix(bits) && skipQuantiserMatrix(bits);
}

bool parseSequenceExtension(BitReader& bits, PictureState& picture) {
  // Profile and level, the progressive flag; then chroma format, size and bit rate extensions,
  // marker, buffer size extension, low delay, frame rate extension.
  return bits.skip(8) && bits.flag(picture.progressiveSequence) && bits.skip(35);
}

bool parseSequenceDisplayExtension(BitReader& bits) {
  bool colourDescription = false;
  return bits.skip(3) && bits.flag(colourDescription) &&
         (!colourDescription || bits.skip(24)) && bits.skip(29);
}

bool parseQuantMatrixExtension(BitReader& bits) {
  for (int matrix = 0; matrix < 4; ++matrix)
    if (!skipQuantiserMatrix(bits)) return false;
  return true;
}

bool parseSequenceScalableExtension(BitReader& bits) {
  constexpr std::uint32_t kSpatial = 1;
  constexpr std::uint32_t kTemporal = 3;
  std::uint32_t mode = 0;
  if (!bits.read(2, mode) || !bits.skip(4)) return false;  // mode, layer id
  if (mode == kSpatial) return bits.skip(49);
  if (mode != kTemporal) return true;
  bool muxEnabled = false;
  return bits.flag(muxEnabled) && (!muxEnabled || bits.skip(1)) && bits.skip(6);
}

bool parsePictureCodingExtension(BitReader& bits, PictureState& picture) {
  bool compositeDisplay = false;
  return bits.skip(18) &&  // f codes, intra DC precision
         bits.read(2, picture.pictureStructure) && bits.flag(picture.topFieldFirst) &&
         bits.skip(5) && bits.flag(picture.repeatFirstField) && bits.skip(2) &&
         bits.flag(compositeDisplay) && (!compositeDisplay || bits.skip(20));
}

// The extension by its 4-bit id; ids without a layout are passed over like user data.
bool parseExtension(BitReader& bits, PictureState& picture) {
  std::uint32_t id = 0;
  if (!bits.read(4, id)) return false;
  switch (id) {
    case 1: return parseSequenceExtension(bits, picture);
    case 2: return parseSequenceDisplayExtension(bits);
    case 3: return parseQuantMatrixExtension(bits);
    case 4: return bits.skip(84);  // copyright
    case 5: return parseSequenceScalableExtension(bits);
    case 7: return bits.skip(34 * picture.frameCentreOffsets());  // picture display
    case 8: return parsePictureCodingExtension(bits, picture);
    case 9: return bits.skip(46);  // picture spatial scalable
    case 10: return bits.skip(23);  // picture temporal scalable
    default: return true;
  }
}

// MPEG-2 packs start with the bits 01: clock reference, mux rate, then stuffing bytes; MPEG-1
// packs hold 64 bits.
bool parsePackHeader(BitReader& bits) {
  constexpr std::uint32_t kMpeg2Marker = 1;
  std::uint32_t layout = 0;
  if (!bits.read(2, layout)) return false;
  if (layout != kMpeg2Marker) return bits.skip(62);
  std::uint32_t stuffing = 0;
  return bits.skip(75) && bits.read(3, stuffing) && bits.skip(8 * stuffing);
}

// What follows the start code `id`.
bool parseAfterStartCode(FileWalk& walk, std::uint8_t id, PictureState& picture) {
  BitReader bits(walk);
  switch (id) {
    case kSequenceHeader: return parseSequenceHeader(bits);
    case kExtension: return parseExtension(bits, picture);
    case kGroupHeader: return bits.skip(27);  // time code, closed and broken flags
    case kPackHeader: return parsePackHeader(bits);
    default: break;
  }
  if (id < kSystemHeader) return true;
  std::uint8_t length[2];
  return walk.read(length, sizeof length) && walk.skip(be16(length));
}

// Moves the walk to the next whole start code that begins at most `limit` bytes on, looking byte
// by byte; false, with the position unchanged, when there is none.
bool findStartCode(FileWalk& walk, std::uint32_t limit) {
  const std::uint64_t start = walk.position();
  const std::uint64_t end =
      start + std::min<std::uint64_t>(walk.available() - start,
                                      std::uint64_t{limit} + kStartCodeLength);
  std::uint8_t piece[4096];
  std::uint64_t at = start;
  while (end - at >= kStartCodeLength) {
    const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(sizeof piece, end - at));
    if (!walk.seek(at) || !walk.read(piece, length)) break;
    for (std::uint32_t i = 0; i + kStartCodeLength <= length; ++i)
      if (piece[i] == 0 && piece[i + 1] == 0 && piece[i + 2] == 1) return walk.seek(at + i);
    // A start code may begin in the last three bytes of the piece.
    at += length - (kStartCodeLength - 1);
  }
  walk.seek(start);
  return false;
}

bool isSlice(std::uint8_t id) { return id >= kFirstSlice && id <= kLastSlice; }

}  // namespace

SIGPROBE_CHECK(checkMpeg) {
  *startOffset = 0;
  if (length < 8 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1) return false;
  switch (bytes[3]) {
    case kSequenceHeader:
    case kExtension:
    case kGroupHeader:
    case kPackHeader:
    case kSystemHeader:
    case 0xC0:  // the first audio stream
    case 0xE0:  // the first video stream
      return true;
    default:
      return false;
  }
}

SIGPROBE_PROCESSOR(processMpeg) {
  FileWalk walk(reader);
  PictureState picture;
  std::uint64_t startCodes = 0;
  std::uint32_t limit = kResyncLimit;
  while (findStartCode(walk, limit)) {
    std::uint8_t code[kStartCodeLength];
    if (!walk.read(code, sizeof code)) return false;
    ++startCodes;
    const std::uint8_t id = code[3];
    if (id == kProgramEnd) break;
    limit = isSlice(id) ? kSliceResyncLimit : kResyncLimit;
    if (!parseAfterStartCode(walk, id, picture)) return false;
  }
  if (startCodes < kMinStartCodes) return false;
  return walk.finish(result, walk.position());
}

}  // namespace sigprobe
