// MP3 audio: an optional ID3v2 tag, a run of MPEG audio frames of one version and layer, and an
// optional ID3v1 tag. The file is sized by stepping from frame header to frame header; ten frames
// are needed before a run counts as audio, as a few bytes that pass the header test turn up in
// any data.
#include <cstdint>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kCheckMinimum = 10;
constexpr std::uint64_t kWalkLimit = 0x6400000;  // 100 MB
constexpr std::uint32_t kMinimumFrames = 10;
constexpr std::uint32_t kId3v2HeaderLength = 10;
constexpr std::uint32_t kId3v2FooterLength = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;
constexpr std::uint64_t kId3v1Length = 128;

// The version field (byte 1, bits 3-4) and layer field (bits 1-2) of a frame header.
constexpr std::uint8_t kVersionMpeg1 = 3;
constexpr std::uint8_t kVersionMpeg2 = 2;
constexpr std::uint8_t kLayerOne = 3;
constexpr std::uint8_t kLayerThree = 1;

// Bit rates in kbit/s by bit-rate index: [MPEG-1, MPEG-2][Layer I, II, III][index].
constexpr std::uint16_t kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
// Sample rates in Hz by sample-rate index: [MPEG-1, MPEG-2][index].
constexpr std::uint32_t kSampleRates[2][4] = {{44100, 48000, 32000, 0}, {22050, 24000, 16000, 0}};

struct Frame {
  std::uint8_t versionAndLayer;  // byte 1, bits 1-4: what every frame of a file shares
  std::uint32_t length;
};

// The frame that the 4 header bytes at `h` announce; false unless they are a frame header of
// MPEG-1 or MPEG-2 audio with a bit rate and sample rate from the tables.
bool readFrameHeader(const std::uint8_t* h, Frame* frame) {
  if (h[0] != 0xFF || h[1] < 0xE0) return false;
  const std::uint8_t version = (h[1] >> 3) & 3;
  const std::uint8_t layer = (h[1] >> 1) & 3;
  const std::uint8_t bitRateIndex = h[2] >> 4;
  const std::uint8_t sampleRateIndex = (h[2] >> 2) & 3;
  if (version != kVersionMpeg1 && version != kVersionMpeg2) return false;
  if (layer == 0 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3) return false;
  const int v = version == kVersionMpeg1 ? 0 : 1;
  const std::uint32_t bitRate = kBitRates[v][3 - layer][bitRateIndex];
  const std::uint32_t sampleRate = kSampleRates[v][sampleRateIndex];
  if (bitRate == 0 || sampleRate == 0) return false;
  const std::uint32_t padding = (h[2] >> 1) & 1;
  frame->versionAndLayer = (h[1] >> 1) & 0x0F;
  // Layer III frames of MPEG-2 (at the half sample rates) carry 576 samples, not 1152: half
  // the length of an MPEG-1 frame at the same bit and sample rate.
  const std::uint32_t perFrame = layer == kLayerThree && v == 1 ? 72000 : 144000;
  frame->length = layer == kLayerOne ? (12000 * bitRate / sampleRate + padding) * 4
                                     : perFrame * bitRate / sampleRate + padding;
  return true;
}

bool isId3v2Header(const std::uint8_t* h) {
  return hasText(h, "ID3") && h[3] != 0xFF && h[4] != 0xFF && h[6] < 0x80 && h[7] < 0x80 &&
         h[8] < 0x80 && h[9] < 0x80;
}

// The bytes of an ID3v2 tag after its 10-byte header: the 28-bit size of bytes 6 to 9, seven
// bits a byte, and the footer when the header's flags announce one.
std::uint64_t id3v2Remainder(const std::uint8_t* h) {
  std::uint64_t size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (h[i] & 0x7F);
  if (h[5] & kId3v2FooterFlag) size += kId3v2FooterLength;
  return size;
}

}  // namespace

SIGPROBE_CHECK(checkMp3) {
  *startOffset = 0;
  Frame frame{};
  if (length >= kCheckMinimum && (isId3v2Header(bytes) || readFrameHeader(bytes, &frame)))
    return true;
  return checkWav(bytes, length, startOffset);
}

SIGPROBE_PROCESSOR(processMp3) {
  FileWalk walk(reader);
  std::uint32_t frames = 0;
  std::uint8_t versionAndLayer = 0;
  std::uint64_t end = 0;
  // Every step moves on by at least 10 bytes, so the 100 MB limit bounds the walk.
  for (;;) {
    end = walk.position();
    if (end > kWalkLimit || end >= walk.available()) break;
    std::uint8_t h[kId3v2HeaderLength];
    if (!walk.read(h, 4)) return false;
    if (end == 0 && hasText(h, "ID3")) {
      if (!walk.read(h + 4, kId3v2HeaderLength - 4) || !walk.skip(id3v2Remainder(h))) return false;
      continue;
    }
    if (hasText(h, "TAG")) {
      end += kId3v1Length;
      break;
    }
    Frame frame{};
    if (!readFrameHeader(h, &frame)) break;
    if (frames == 0) versionAndLayer = frame.versionAndLayer;
    if (frame.versionAndLayer != versionAndLayer) break;
    if (!walk.seek(end + frame.length)) return false;
    ++frames;
  }
  if (frames < kMinimumFrames) return false;
  return walk.finish(result, end);
}

}  // namespace sigprobe
