// Raster images: every sample is sized to its length whatever follows it, a cut file is refused
// (or, for BMP whose header states the size, handed over up to the end of the bytes), and the
// walks stop or refuse where their limits say.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

// Each image processor is driven through the shared check and process calls and judged only by the
// found flag and size it returns. The parameterised suite runs every listed sample through the
// whole-length and cut-file tests. The per-format tests build their own files from the byte
// builders below and compare them with sizes worked out by hand, where 0 stands for not found.
// JPEG, PNG and PSD fields are written big-endian through appendBe16 and appendBe32, while the BMP
// test lays out its little-endian fields inline.
constexpr std::int32_t kJpeg = 0x00;
constexpr std::int32_t kGif = 0x01;
constexpr std::int32_t kBmp = 0x02;
constexpr std::int32_t kPng = 0x03;
constexpr std::int32_t kPsd = 0x05;

using Ranges = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

void append(Bytes& bytes, std::initializer_list<std::uint8_t> more) {
  bytes.insert(bytes.end(), more);
}
void append(Bytes& bytes, const std::string& text) {
  bytes.insert(bytes.end(), text.begin(), text.end());
}
// Writes the high byte first and keeps only the low 16 bits of v, so 0x1234 becomes 12 34.
void appendBe16(Bytes& bytes, std::uint32_t v) {
  append(bytes, {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}
// Writes the high half first, so 0xBC2001 becomes 00 BC 20 01.
void appendBe32(Bytes& bytes, std::uint32_t v) {
  appendBe16(bytes, v >> 16);
  appendBe16(bytes, v & 0xFFFF);
}
Bytes joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}
// Rounds up to a whole number of 512-byte sectors: 1000 gives 1024, while 512 stays 512 and 0
// stays 0.
std::uint64_t roundedToSectors(std::uint64_t bytes) { return (bytes + 511) / 512 * 512; }

// ---- Samples ----

struct SampleCase {
  const char* name;
  std::int32_t type;
  bool sizeStated;  // the header states the size: a cut file is handed over up to its end
};

const SampleCase kSamples[] = {
    {"image-jpeg", kJpeg, false},        {"image-jpeg-progressive", kJpeg, false},
    {"image-gif-animated", kGif, false}, {"image-bmp", kBmp, true},
    {"image-png", kPng, false},          {"image-psd", kPsd, false},
    {"image-psd-rle", kPsd, false},
};

class ImageSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ImageSample, IsSizedToItsLengthWhateverFollows) {
  const Bytes bytes = sample(GetParam().name);
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(check(GetParam().type, bytes));
  const Outcome outcome = process(GetParam().type, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, bytes.size());
  // Expects one range, from sector 0 to the last sector that holds a byte: 1000 bytes give {0, 1}.
  EXPECT_EQ(outcome.sectors, (Ranges{{0, (bytes.size() - 1) / 512}}));
  // The noise added after the sample must not move the end found.
  const Outcome noisy = process(GetParam().type, withNoise(bytes, 5000));
  ASSERT_TRUE(noisy.found);
  EXPECT_EQ(noisy.size, bytes.size());
}

TEST_P(ImageSample, CutFileIsRefusedOrHandedOverToItsEnd) {
  const Bytes bytes = sample(GetParam().name);
  ASSERT_FALSE(bytes.empty());
  // Two cuts are tried, at half and at one byte short, so even the file's last byte is needed.
  for (const std::size_t keep : {bytes.size() / 2, bytes.size() - 1}) {
    const Outcome cut = process(GetParam().type, truncated(bytes, keep));
    if (GetParam().sizeStated) {
      ASSERT_TRUE(cut.found) << keep;
      // The host hands over whole sectors up to the end of the searched area.
      EXPECT_EQ(cut.size, std::min<std::uint64_t>(bytes.size(), roundedToSectors(keep))) << keep;
    } else {
      EXPECT_FALSE(cut.found) << keep;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Images, ImageSample, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& param) {
                           std::string name = param.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

TEST(ImageCheck, NeedsItsSignatureAndMinimumLength) {
  struct Case {
    std::int32_t type;
    Bytes bytes;
    bool accepted;
  };
  // Each refused case is one byte shorter than an accepted one or has one byte changed. This gives
  // minimums of 11 bytes for JPEG, 4 for GIF and PSD, 14 for BMP and 8 for PNG.
  const Case cases[] = {
      {kJpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0}, true},
      {kJpeg, {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'}, false},
      {kJpeg, {0xFF, 0xD8, 0xFE, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0}, false},
      {kGif, {'G', 'I', 'F', '8'}, true},
      {kGif, {'G', 'I', 'F', '9', '7', 'a'}, false},
      {kBmp, Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
      {kBmp, Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {kPng, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, true},
      {kPng, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}, false},
      {kPng, {0x89, 'P', 'N', 'G', 0x0A, 0x0A, 0x1A, 0x0A}, false},
      {kPsd, {'8', 'B', 'P', 'S'}, true},
      {kPsd, {'8', 'B', 'P'}, false},
  };
  for (const Case& c : cases) {
    // The offset starts at 1 so that the test can see check write 0 back.
    std::uint32_t offset = 1;
    EXPECT_EQ(check(c.type, c.bytes, 4096, &offset), c.accepted)
        << c.type << " of " << c.bytes.size() << " bytes";
    EXPECT_EQ(offset, 0u);
  }
}

// ---- JPEG ----

Bytes jpegSegment(std::uint8_t marker, const std::string& payload) {
  Bytes bytes{0xFF, marker};
  // The length field counts itself as well as the payload: a 14-byte payload gives 00 10.
  appendBe16(bytes, static_cast<std::uint32_t>(payload.size() + 2));
  append(bytes, payload);
  return bytes;
}

// A start of image, `headers`, and a scan header of one component.
Bytes jpegUpToScan(const Bytes& headers) {
  Bytes bytes = joined({0xFF, 0xD8}, headers);
  // A scan header of length 8: one component with its selector and tables, then the three spectral
  // and approximation bytes.
  append(bytes, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
  return bytes;
}

const Bytes kEndOfImage{0xFF, 0xD9};
// Holds a stuffed FF 00 and a restart marker FF D0, and the plain case expects neither to end the
// scan.
const Bytes kScanData{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD0, 0x56};

TEST(ImageJpeg, MarkersAreWalkedUpToTheFirstScan) {
  const Bytes app0 = jpegSegment(0xE0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
  const Bytes plain = joined(joined(jpegUpToScan(app0), kScanData), kEndOfImage);
  // FF FF FF 01: fill bytes before a stand-alone marker; FF D0 and FF FF D9 stand alone too.
  const Bytes fillAndLoneMarkers =
      joined(joined(jpegUpToScan(joined(joined(Bytes{0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xD0}, app0),
                                        Bytes{0xFF, 0xFF, 0xD9})),
                    kScanData),
             kEndOfImage);
  // An end marker in a header's payload, before the scan, does not end the file.
  const Bytes endInHeader =
      joined(joined(jpegUpToScan(jpegSegment(0xE1, std::string("Exif\xFF\xD9\0\0", 8))), kScanData),
             kEndOfImage);
  // The segment's length field says 256, but only 40 bytes follow it.
  const Bytes segmentPastTheBytes =
      joined(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x01, 0x00}, Bytes(40, 'x'));
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint64_t size;  // 0: not found
  };
  const Case cases[] = {
      {"plain", plain, plain.size()},
      {"fill bytes and stand-alone markers", fillAndLoneMarkers, fillAndLoneMarkers.size()},
      {"end marker inside a header", endInHeader, endInHeader.size()},
      {"no FF where a marker belongs", joined(Bytes{0xFF, 0xD8, 0x00}, plain), 0},
      {"segment length below 2", joined(Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01}, plain), 0},
      {"segment past the bytes", segmentPastTheBytes, 0},
      {"no scan", joined(joined(Bytes{0xFF, 0xD8}, app0), kEndOfImage), 0},
      {"scan without an end", joined(jpegUpToScan(app0), kScanData), 0},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(kJpeg, c.bytes);
    EXPECT_EQ(outcome.found, c.size != 0) << c.what;
    // The size is compared even when nothing is found, so a refusal must also report 0.
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

// The end marker is looked for over 10 MB from the end of the scan header, and no further.
TEST(ImageJpeg, EndMustLieWithinTenMegabytesOfTheScan) {
  constexpr std::size_t kWindow = 0xA00000;
  const Bytes head = jpegUpToScan({});
  Bytes within = head;
  // The end marker's last byte lands exactly kWindow (10 MiB) past the scan header, so the size is
  // head plus kWindow.
  within.resize(head.size() + kWindow - 2, 0x11);
  within.insert(within.end(), kEndOfImage.begin(), kEndOfImage.end());
  const Outcome found = process(kJpeg, within);
  ASSERT_TRUE(found.found);
  EXPECT_EQ(found.size, head.size() + kWindow);

  Bytes beyond = head;
  // Moving the marker one byte later puts its end just outside the window, and the file is
  // refused.
  beyond.resize(head.size() + kWindow - 1, 0x11);
  beyond.insert(beyond.end(), kEndOfImage.begin(), kEndOfImage.end());
  EXPECT_FALSE(process(kJpeg, beyond).found);
}

// ---- GIF ----

Bytes gifSubBlocks(unsigned count) {
  Bytes bytes;
  // Each sub-block is a length of 1 plus one byte, and a zero ends the run, so n sub-blocks take
  // 2n+1 bytes.
  for (unsigned i = 0; i < count; ++i) append(bytes, {1, static_cast<std::uint8_t>(i)});
  append(bytes, {0});
  return bytes;
}

// A 1x1 picture with a global colour table of 2 entries and a local one of 4.
Bytes gifImage(unsigned subBlocks) {
  // Image descriptor: position 0,0, size 1x1, and packed byte 0x81, which is the local-table flag
  // with size field 1. That gives 4 colours, the 12 bytes added next.
  Bytes bytes{',', 0, 0, 0, 0, 1, 0, 1, 0, 0x81};
  bytes.resize(bytes.size() + 12, 0x40);
  // The LZW minimum code size, which comes before the sub-blocks.
  append(bytes, {2});
  return joined(bytes, gifSubBlocks(subBlocks));
}

Bytes gifHead() {
  Bytes bytes;
  append(bytes, std::string("GIF89a"));
  // Screen 1x1 with packed byte 0x80 for a 2-colour global table, then background and aspect
  // bytes, then the 6 colour bytes.
  append(bytes, {1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  return bytes;
}

const Bytes kGifTrailer{';'};

TEST(ImageGif, SubBlocksOfOneBlockAreLimitedTo999) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool found;
  };
  const Bytes comment1000 = joined(Bytes{'!', 0xFE}, gifSubBlocks(1000));
  const Bytes comment999 = joined(Bytes{'!', 0xFE}, gifSubBlocks(999));
  // The limit is the same for image data and for an extension's sub-blocks: 999 are accepted and
  // 1000 are refused.
  const Case cases[] = {
      {"image of 999", joined(joined(gifHead(), gifImage(999)), kGifTrailer), true},
      {"image of 1000", joined(joined(gifHead(), gifImage(1000)), kGifTrailer), false},
      {"comment of 999", joined(joined(joined(gifHead(), comment999), gifImage(1)), kGifTrailer),
       true},
      {"comment of 1000", joined(joined(joined(gifHead(), comment1000), gifImage(1)), kGifTrailer),
       false},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(kGif, c.bytes);
    EXPECT_EQ(outcome.found, c.found) << c.what;
    if (c.found) {
      EXPECT_EQ(outcome.size, c.bytes.size()) << c.what;
    }
  }
}

TEST(ImageGif, BlocksAreWalkedToTheTrailer) {
  // Bytes that start no block are passed over.
  const Bytes strayBytes =
      joined(joined(joined(gifHead(), gifImage(3)), Bytes{0, 0x55, 0}), kGifTrailer);
  // Bytes that start no block are passed over.
  EXPECT_EQ(process(kGif, withNoise(strayBytes, 100)).size, strayBytes.size());
  // A file needs a picture.
  EXPECT_FALSE(
      process(kGif, joined(joined(gifHead(), Bytes{'!', 0xFE, 1, 'x', 0}), kGifTrailer)).found);
  // Without a trailer the walk runs into the end of the bytes.
  EXPECT_FALSE(process(kGif, joined(gifHead(), gifImage(3))).found);
}

TEST(ImageGif, WalkEndsAt100Megabytes) {
  // 0x6400000 bytes is 100 MiB. The zeros after the picture start no block, so the walk runs on to
  // the limit, which becomes the size.
  constexpr std::size_t kLimit = 0x6400000;
  Bytes bytes = joined(gifHead(), gifImage(3));
  bytes.resize(kLimit + 4096, 0);
  const Outcome outcome = process(kGif, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, kLimit);
}

// ---- BMP ----

TEST(ImageBmp, HeaderStatesTheSize) {
  struct Case {
    std::uint32_t size;
    std::uint16_t reserved1, reserved2;
    std::uint64_t expected;  // 0: not found
  };
  constexpr std::uint32_t kBytes = 4096;
  // A size of 14 is the bare header and 13 is too small. 0x6400000 is more than the 4096 bytes
  // given, so they are handed over up to their end, while one more byte is refused. Any nonzero
  // reserved word is refused.
  const Case cases[] = {
      {14, 0, 0, 14},       {13, 0, 0, 0},
      {3000, 0, 0, 3000},   {0x6400000, 0, 0, kBytes},  // handed over up to the end
      {0x6400001, 0, 0, 0}, {3000, 1, 0, 0},
      {3000, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Bytes bytes{'B', 'M'};
    // Both reserved 16-bit words are packed into one 32-bit field, with reserved1 in the low half.
    const std::uint32_t reserved = c.reserved1 | (std::uint32_t{c.reserved2} << 16);
    // The stated file size, then the reserved words, then a pixel-data offset of 54.
    for (const std::uint32_t field : {c.size, reserved, 54u})  // little-endian
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(field >> shift));
    bytes.resize(kBytes, 0x77);
    const Outcome outcome = process(kBmp, bytes);
    EXPECT_EQ(outcome.found, c.expected != 0) << c.size << " " << c.reserved1 << " " << c.reserved2;
    EXPECT_EQ(outcome.size, c.expected) << c.size;
  }
}

// ---- PNG ----

Bytes pngChunk(const char* type, std::uint32_t length) {
  Bytes bytes;
  appendBe32(bytes, length);
  append(bytes, std::string(type, 4));
  // The data plus 4 CRC bytes, all filled with 0x5A, so a chunk takes 12 + length bytes.
  bytes.resize(bytes.size() + length + 4, 0x5A);
  return bytes;
}

TEST(ImagePng, WalkEndsAtIendOrWhereAChunkCannotBe) {
  const Bytes png = sample("image-png");
  ASSERT_GT(png.size(), 20u);
  // IEND is 12 bytes because its data is empty.
  const Bytes body = truncated(png, png.size() - 12);  // without IEND
  Bytes badType = body;
  appendBe32(badType, 0);
  append(badType, std::string("IE1D"));
  Bytes badLength = body;
  // One above 0xBC2000, the longest length that the "longest chunk" case accepts.
  appendBe32(badLength, 0xBC2001);
  Bytes notHeaderFirst = png;
  // Index 15 is the last letter of IHDR: 8 signature bytes, 4 length bytes, then "IHD".
  notHeaderFirst[15] = 'X';  // IHDX
  Bytes unreadableFirst = png;
  unreadableFirst[15] = '1';
  struct Case {
    const char* what;
    Bytes bytes;
    std::uint64_t size;  // 0: not found
  };
  // For a bad type or length, the expected size takes in the 8 or 4 header bytes just read, not
  // the data.
  const Case cases[] = {
      {"chunk after IEND", joined(png, pngChunk("tEXt", 10)), png.size()},
      {"type that is not letters", withNoise(badType, 64), badType.size()},
      {"length above the limit", withNoise(badLength, 64), badLength.size()},
      {"longest chunk", joined(joined(body, pngChunk("abCd", 0xBC2000)), pngChunk("IEND", 0)),
       body.size() + 12 + 0xBC2000 + 12},
      {"first chunk not IHDR", notHeaderFirst, 0},
      {"first chunk's type not letters", unreadableFirst, 0},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(kPng, c.bytes);
    EXPECT_EQ(outcome.found, c.size != 0) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

// ---- PSD ----

struct PsdHeader {
  // The cases list these fields in this order, so {24, 8, 3, 2, 2} means 24 channels, depth 8,
  // mode 3 and a 2x2 picture.
  std::uint16_t channels, depth, mode;
  std::uint32_t height, width;
};

// A picture with empty sections; uncompressed data of zeros, or packed rows of `rowBytes` each.
Bytes psd(const PsdHeader& h, std::uint16_t compression, std::uint16_t rowBytes = 0) {
  Bytes bytes;
  append(bytes, std::string("8BPS"));
  // Version 1, then six reserved zero bytes.
  append(bytes, {0, 1, 0, 0, 0, 0, 0, 0});
  appendBe16(bytes, h.channels);
  appendBe32(bytes, h.height);
  appendBe32(bytes, h.width);
  appendBe16(bytes, h.depth);
  appendBe16(bytes, h.mode);
  // Zero lengths for the colour-mode, resource and layer sections.
  for (int section = 0; section < 3; ++section) appendBe32(bytes, 0);
  appendBe16(bytes, compression);
  // There is one row per channel per line. Packed data (compression 1) stores a 16-bit byte count
  // for each row before the rows; otherwise the data is rows * width * depth / 8 bytes.
  const std::uint64_t rows = std::uint64_t{h.channels} * h.height;
  if (compression == 1) {
    for (std::uint64_t row = 0; row < rows; ++row) appendBe16(bytes, rowBytes);
    bytes.resize(bytes.size() + rows * rowBytes, 0x80);
  } else {
    bytes.resize(bytes.size() + rows * h.width * h.depth / 8, 0);
  }
  return bytes;
}

TEST(ImagePsd, HeaderLimits) {
  struct Case {
    PsdHeader header;
    std::uint16_t compression;
    bool found;
  };
  // The limits are 24 channels, 30000 rows and 30000 columns, depth 16 and mode 16, each accepted
  // at the limit and refused one above it. Compression 2 is refused.
  const Case cases[] = {
      {{24, 8, 3, 2, 2}, 0, true},     {{25, 8, 3, 2, 2}, 0, false},
      {{1, 8, 3, 30000, 1}, 0, true},  {{1, 8, 3, 30001, 1}, 0, false},
      {{1, 8, 3, 1, 30000}, 0, true},  {{1, 8, 3, 1, 30001}, 0, false},
      {{3, 16, 3, 4, 4}, 0, true},     {{3, 17, 3, 4, 4}, 0, false},
      {{3, 1, 16, 4, 4}, 0, true},     {{3, 1, 17, 4, 4}, 0, false},
      {{24, 8, 3, 30000, 1}, 1, true}, {{3, 8, 3, 4, 4}, 2, false},
  };
  for (const Case& c : cases) {
    const Bytes bytes = psd(c.header, c.compression);
    const Outcome outcome = process(kPsd, withNoise(bytes, 100));
    EXPECT_EQ(outcome.found, c.found)
        << c.header.channels << " " << c.header.depth << " " << c.header.mode << " "
        << c.header.height << " " << c.header.width << " " << c.compression;
    if (c.found) {
      EXPECT_EQ(outcome.size, bytes.size());
    }
  }
}

TEST(ImagePsd, PackedRowsAndResourcesAreFollowed) {
  // 30 rows give 60 bytes of counts and 210 bytes of packed data.
  const Bytes packed = psd({3, 8, 3, 10, 10}, 1, 7);
  EXPECT_EQ(process(kPsd, withNoise(packed, 100)).size, packed.size());
  // Cutting off the last packed byte gets the file refused.
  EXPECT_FALSE(process(kPsd, truncated(packed, packed.size() - 1)).found);

  const auto withResources = [](const Bytes& resources) {
    Bytes bytes = psd({1, 8, 3, 2, 2}, 0);
    // The header takes 26 bytes and the colour-mode length 4. The resource length sits at 30
    // through 33, so the tail starts at 34 and resize(30) keeps everything before it.
    const Bytes tail(bytes.begin() + 34, bytes.end());  // after the empty resources' length
    bytes.resize(30);
    appendBe32(bytes, static_cast<std::uint32_t>(resources.size()));
    return joined(joined(bytes, resources), tail);
  };
  Bytes resource;
  append(resource, std::string("8BIM"));
  // Resource ID 03 ED, then an empty padded name and a zero data length, 12 bytes in all.
  append(resource, {0x03, 0xED, 0, 0, 0, 0, 0, 0});
  const Bytes good = withResources(resource);
  EXPECT_EQ(process(kPsd, good).size, good.size());
  // The signature becomes "8BIX" and the file is refused.
  resource[3] = 'X';
  EXPECT_FALSE(process(kPsd, withResources(resource)).found);
  // A 3-byte resource section, too short to hold a signature, is refused.
  EXPECT_FALSE(process(kPsd, withResources({'8', 'B', 'I'})).found);
}

}  // namespace
}  // namespace sigprobe::test
