// The ASF family (ASF, WMA, WMV, told apart by their codec lists) and MPEG program and video
// streams (sized by their start-code walk).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

// Type ids given to check and process. kNone equals none of kAsfTypes, so expectAsfKind with it
// expects all three ASF processors to refuse the file, and no size is checked.
constexpr std::int32_t kAsf = 0x1F;
constexpr std::int32_t kWma = 0x20;
constexpr std::int32_t kWmv = 0x21;
constexpr std::int32_t kMpeg = 0x22;
constexpr std::int32_t kNone = 0;
constexpr std::int32_t kAsfTypes[] = {kAsf, kWma, kWmv};

void append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Reads `length` bytes at `at` as a little-endian number by shifting in from the highest byte
// down, so bytes 34 12 give 0x1234. `at + length` must not pass the end of `bytes`.
std::uint64_t getLe(const Bytes& bytes, std::size_t at, int length) {
  std::uint64_t value = 0;
  for (int i = length - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

// Writes the low `length` bytes of `value`, low byte first, over bytes that must already exist.
// Higher bits are dropped: 0x1234 with length 1 writes only 0x34.
void putLe(Bytes& bytes, std::size_t at, std::uint64_t value, int length) {
  for (int i = 0; i < length; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The vector grows first so that putLe writes into room that exists, starting at the old end.
void appendLe(Bytes& to, std::uint64_t value, int length) {
  to.resize(to.size() + length);
  putLe(to, to.size() - length, value, length);
}

// Each ASF type's processor on `bytes`: only `acceptedBy` finds the file, with `size`.
void expectAsfKind(const Bytes& bytes, std::int32_t acceptedBy, std::uint64_t size) {
  // Every ASF type runs on the same bytes. The expected type must find the file with exactly
  // `size`, and each of the others must refuse it; that is how a file is shown to be one kind of
  // the family and not another.
  for (std::int32_t type : kAsfTypes) {
    SCOPED_TRACE(type);
    const Outcome outcome = process(type, bytes);
    EXPECT_EQ(outcome.found, type == acceptedBy);
    if (type == acceptedBy) {
      EXPECT_EQ(outcome.size, size);
    }
  }
}

// ---- ASF ----------------------------------------------------------------------------------

const std::uint8_t kFilePropertiesGuid[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                              0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const std::uint8_t kCodecListGuid[16] = {0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                         0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
// Header offsets as this test reads them: a 4-byte object count at 24, the first header object at
// 30, and the 8-byte file size 40 bytes into the File Properties Object. Each object starts with a
// 16-byte GUID and an 8-byte size at +16 that counts those 24 bytes.
constexpr std::size_t kObjectCountAt = 24;
constexpr std::size_t kFirstObjectAt = 30;
constexpr std::size_t kFileSizeInObject = 40;

// The offset of the header object with `guid` (the file must have one).
std::size_t objectAt(const Bytes& file, const std::uint8_t (&guid)[16]) {
  // Steps from object to object by each one's size field, so an object is reached only if every
  // size before it is right. The bound is the file's own count field, so after spliceHeader has
  // raised it the walk covers the added objects too.
  std::size_t at = kFirstObjectAt;
  for (std::uint64_t i = 0; i < getLe(file, kObjectCountAt, 4); ++i) {
    if (std::memcmp(file.data() + at, guid, 16) == 0) return at;
    at += getLe(file, at + 16, 8);
  }
  // Leaving the walk records a test failure and returns 0, which callers then use as an offset.
  ADD_FAILURE() << "no such object";
  return 0;
}

// Entry types as the cases use them: 1 on video entries and 2 on audio entries. The cases also try
// 10, 11 and 0xFFFF.
constexpr std::uint16_t kVideo = 1;
constexpr std::uint16_t kAudio = 2;

struct CodecEntry {
  std::uint16_t type;
  std::u16string name;
};

// A Codec List Object: every entry has a description that names a WMV codec and three bytes of
// information, so that a walk that takes either for a name is caught.
Bytes codecList(const std::vector<CodecEntry>& entries) {
  // Body layout: 16 zero bytes and a 4-byte entry count. Each entry then has a 2-byte type, a name
  // and a description, each as a 2-byte count of UTF-16 units followed by those units
  // little-endian, and a 2-byte length before the information bytes. With no entries the body is
  // 20 bytes and the object 44.
  const std::u16string description = u"Windows Media Video 9 (description)";
  Bytes body(16, 0);
  appendLe(body, entries.size(), 4);
  for (const CodecEntry& entry : entries) {
    appendLe(body, entry.type, 2);
    appendLe(body, entry.name.size(), 2);
    for (char16_t c : entry.name) appendLe(body, c, 2);
    appendLe(body, description.size(), 2);
    for (char16_t c : description) appendLe(body, c, 2);
    appendLe(body, 3, 2);
    append(body, {0x61, 0x01, 0x00});
  }
  // The object is its GUID, then an 8-byte size counting the 24-byte head plus the body, then the
  // body.
  Bytes object(kCodecListGuid, kCodecListGuid + 16);
  appendLe(object, 24 + body.size(), 8);
  append(object, body);
  return object;
}

// `file` with the `oldSize` header bytes at `at` replaced by `objects`; the header size, the
// object count and the file size follow.
Bytes spliceHeader(const Bytes& file, std::size_t at, std::size_t oldSize, const Bytes& objects,
                   std::uint32_t addedObjects) {
  // Copies the bytes before `at`, then `objects`, then everything after the `oldSize` bytes being
  // replaced. An `oldSize` of 0 inserts without removing anything.
  Bytes out(file.begin(), file.begin() + at);
  append(out, objects);
  out.insert(out.end(), file.begin() + at + oldSize, file.end());
  // The difference is unsigned. A 100-byte object replaced by 150 bytes gives 50; replaced by 80
  // bytes it gives 2^64 - 20, and adding that below wraps to taking 20 away. One addition
  // therefore serves both growth and shrinkage.
  const std::uint64_t grown = objects.size() - oldSize;  // modulo 2^64 when it shrinks
  // The header object's own size at 16 grows with its contents. The object count at 24 rises by
  // `addedObjects`, which is 0 when an object is only replaced.
  putLe(out, 16, getLe(out, 16, 8) + grown, 8);
  putLe(out, kObjectCountAt, getLe(out, kObjectCountAt, 4) + addedObjects, 4);
  // The File Properties Object is looked up in `out` after the count update, so the walk steps
  // over the spliced objects by their new sizes. Its file size then grows by the same amount, so
  // it still equals the file's length if it did before.
  const std::size_t fileSizeAt = objectAt(out, kFilePropertiesGuid) + kFileSizeInObject;
  putLe(out, fileSizeAt, getLe(out, fileSizeAt, 8) + grown, 8);
  return out;
}

// The old object's length comes from its own size field. The count stays the same because one
// object takes the place of another.
Bytes withCodecList(const Bytes& file, const Bytes& object) {
  const std::size_t at = objectAt(file, kCodecListGuid);
  return spliceHeader(file, at, getLe(file, at + 16, 8), object, 0);
}

TEST(AsfTest, EachSampleIsFoundByItsOwnTypeWithTheFilePropertiesSize) {
  const struct {
    const char* name;
    std::int32_t type;
  } cases[] = {
      // ffmpeg names its WMV video "wmv2": a video entry beside WMA audio makes a plain ASF.
      {"asf-wmv2-wmav2.asf", kAsf},
      {"asf-mpeg4-mp3.asf", kAsf},
      {"wma-wmav2.wma", kWma},
      {"wmv-wmv2-wmav2.wmv", kWmv},
  };
  // Each sample must pass check for every ASF type and be found only by its own type, with the
  // File Properties size. It must keep that size when 5000 noise bytes follow it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = sample(c.name);
    ASSERT_FALSE(file.empty());
    for (std::int32_t type : kAsfTypes) EXPECT_TRUE(check(type, file));
    expectAsfKind(file, c.type, file.size());
    expectAsfKind(withNoise(file, 5000), c.type, file.size());
    const Outcome outcome = process(c.type, file);
    ASSERT_EQ(outcome.sectors.size(), 1u);
    // Found data is one sector range ending at the 512-byte sector that holds the last byte: a
    // 1024-byte file ends at sector 1, a 1025-byte file at sector 2.
    EXPECT_EQ(outcome.sectors[0].second, (file.size() - 1) / 512);
  }
}

TEST(AsfTest, CodecListNamesTellTheTypesApart) {
  const std::u16string wma = u"Windows Media Audio 9.2";
  const std::u16string wmv = u"Windows Media Video 9";
  const struct {
    const char* what;
    std::vector<CodecEntry> entries;
    std::int32_t acceptedBy;
  } cases[] = {
      {"WMA audio alone", {{kAudio, wma}}, kWma},
      {"names compared without case", {{kAudio, u"WINDOWS MEDIA audio 9"}}, kWma},
      {"only 19 of the first 20 characters compared", {{kAudio, u"Windows Media Audio!"}}, kWma},
      {"WMA audio with a video entry of another codec", {{kVideo, u"mpeg4"}, {kAudio, wma}}, kAsf},
      {"a WMA name on a video entry", {{kVideo, u"Windows Media Audio 9"}}, kAsf},
      {"WMV video alone", {{kVideo, wmv}}, kWmv},
      {"WMV video with WMA audio", {{kVideo, wmv}, {kAudio, wma}}, kWmv},
      {"a WMV name on an audio entry", {{kAudio, wmv}}, kWmv},
      {"other codecs", {{kVideo, u"MPEG-4 Video"}, {kAudio, u"MPEG Layer-3"}}, kAsf},
      {"a name of fewer than 20 characters is not compared", {{kAudio, u"Windows Media Audio"}},
       kAsf},
      // U+0141: its low byte is an "A".
      {"a name with a letter outside ASCII", {{kAudio, u"Windows Media \u0141udio 9"}}, kAsf},
      {"names past 20 characters are skipped whole",
       {{kAudio, u"MPEG Layer-3, a name well over twenty characters"},
        {kVideo, u"Windows Media Video 9 Advanced Profile"}},
       kWmv},
      {"31 entries of type 10", std::vector<CodecEntry>(31, {10, u"x"}), kAsf},
      {"no entries", {}, kNone},
      {"32 entries", std::vector<CodecEntry>(32, {kAudio, u"x"}), kNone},
      {"a type above 10", {{11, u"x"}}, kNone},
      {"the unknown type", {{0xFFFF, wma}}, kNone},
  };
  // Every case starts from this WMA sample and only swaps its codec list.
  const Bytes base = sample("wma-wmav2.wma");
  ASSERT_FALSE(base.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // spliceHeader keeps the header size and the File Properties file size in step with the new
    // list, so the rebuilt file's own length is the size the accepting type must report.
    const Bytes file = withCodecList(base, codecList(c.entries));
    expectAsfKind(file, c.acceptedBy, file.size());
  }
}

TEST(AsfTest, HeaderFieldsAndObjectWalk) {
  const Bytes base = sample("wma-wmav2.wma");
  ASSERT_FALSE(base.empty());
  // The object right after the File Properties Object is found by adding that object's size to its
  // offset. Its size field is the one the walk cases overwrite.
  const std::size_t fileProperties = objectAt(base, kFilePropertiesGuid);
  const std::size_t second = fileProperties + getLe(base, fileProperties + 16, 8);
  const std::uint64_t objects = getLe(base, kObjectCountAt, 4);
  // Cases with size 0 expect the file's length, which is right only if the sample's File
  // Properties file size already equals it.
  ASSERT_EQ(base.size(), getLe(base, fileProperties + kFileSizeInObject, 8));
  const struct {
    const char* what;
    std::size_t at;
    std::uint64_t value;
    int length;
    std::int32_t acceptedBy;
    std::uint64_t size;  // 0: the file's length
  } cases[] = {
      {"header size 24", 16, 24, 8, kNone, 0},
      {"header size 25", 16, 25, 8, kWma, 0},
      {"header size 16 MiB", 16, 16u << 20, 8, kWma, 0},
      {"header size over 16 MiB", 16, (16u << 20) + 1, 8, kNone, 0},
      {"an object smaller than its own header", second + 16, 23, 8, kNone, 0},
      {"an object size past the file", second + 16, ~0ull, 8, kNone, 0},
      {"no File Properties Object", fileProperties, 0, 1, kNone, 0},
      {"a file size of 0", fileProperties + kFileSizeInObject, 0, 8, kNone, 0},
      {"a file size shorter than the file", fileProperties + kFileSizeInObject, 1000, 8, kWma,
       1000},
      // Used up before the Codec List Object: no codec is known.
      {"objects used up early", kObjectCountAt, objects - 1, 4, kAsf, 0},
      {"no objects", kObjectCountAt, 0, 4, kNone, 0},
      // The walk stops once both objects were seen.
      {"a count past the header's objects", kObjectCountAt, 0xFFFFFFFF, 4, kWma, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = base;
    // Each case overwrites one field of a fresh copy with `length` little-endian bytes. The File
    // Properties case writes a single 0 over the first byte of that object's GUID, so no object
    // with that GUID is left.
    putLe(file, c.at, c.value, c.length);
    expectAsfKind(file, c.acceptedBy, c.size == 0 ? file.size() : c.size);
  }
  // An object of its header alone (24 bytes) is walked over; one of 23 bytes is refused.
  Bytes empty(24, 0xEE);
  // A 24-byte object of 0xEE bytes whose size field says 24: a head with no contents.
  putLe(empty, 16, 24, 8);
  // Inserted before the Codec List Object, with nothing removed and the count raised by one, so
  // the walk must step over it to reach the codec list.
  const Bytes withEmpty = spliceHeader(base, objectAt(base, kCodecListGuid), 0, empty, 1);
  expectAsfKind(withEmpty, kWma, withEmpty.size());
  // The same bytes now claim 23, less than their own head; the second splice uses this altered
  // copy.
  putLe(empty, 16, 23, 8);
  const Bytes withShort = spliceHeader(base, objectAt(base, kCodecListGuid), 0, empty, 1);
  expectAsfKind(withShort, kNone, 0);
}

TEST(AsfTest, TruncatedFiles) {
  const Bytes file = sample("wmv-wmv2-wmav2.wmv");
  ASSERT_FALSE(file.empty());
  // Cut in the data: the header still gives the size; the host hands over what is there.
  const Bytes cut = truncated(file, file.size() - 1500);
  const Outcome outcome = process(kWmv, cut);
  ASSERT_TRUE(outcome.found);
  ASSERT_FALSE(outcome.sectors.empty());
  // The last range ends at the last sector the cut file holds, not at the one the header's file
  // size names.
  EXPECT_EQ(outcome.sectors.back().second, (cut.size() - 1) / 512);
  // Cut inside the codec list: refused.
  const std::size_t codecs = objectAt(file, kCodecListGuid);
  EXPECT_FALSE(process(kWmv, truncated(file, codecs + 60)).found);
  EXPECT_FALSE(process(kAsf, truncated(file, codecs + 60)).found);
}

TEST(AsfTest, CheckNeedsTheWholeHeaderGuid) {
  const Bytes file = sample("asf-mpeg4-mp3.asf");
  ASSERT_FALSE(file.empty());
  // Preset to 1 so the test can see check write 0 for a header at the file's first byte.
  std::uint32_t startOffset = 1;
  EXPECT_TRUE(check(kAsf, file, 16, &startOffset));
  EXPECT_EQ(startOffset, 0u);
  // Accepted with 16 as the third argument and refused with 15, so all 16 bytes of the header GUID
  // must be present.
  EXPECT_FALSE(check(kAsf, file, 15));
  // Flipping the lowest bit of the first, eighth or sixteenth GUID byte must make both check and
  // process refuse.
  for (std::size_t at : {0u, 7u, 15u}) {
    Bytes changed = truncated(file, 64);
    changed[at] ^= 0x01;
    EXPECT_FALSE(check(kAsf, changed)) << at;
    EXPECT_FALSE(process(kAsf, changed).found) << at;
  }
}

// ---- MPEG ---------------------------------------------------------------------------------

Bytes startCode(std::uint8_t id) { return {0x00, 0x00, 0x01, id}; }

// Bits, most significant first, padded with zero bits to a whole byte.
class BitWriter {
 public:
  // Appends the low `count` bits of `value`, highest first. A new zero byte is opened whenever
  // `used_` reaches a byte boundary, so put(5, 3) on an empty writer gives 0xA0.
  BitWriter& put(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
    return *this;
  }
  // Fields whose values do not matter: all ones, which never make a start code.
  BitWriter& ones(int count) {
    // Writes in chunks of at most 16 bits: ones(34) puts 16, 16 and then 2 one bits.
    for (; count > 0; count -= 16) put(0xFFFF, std::min(count, 16));
    return *this;
  }
  // Writes a one-bit load flag, then, if it is set, 64 eight-bit entries from 16 to 79. Each entry
  // has a one in its upper four bits, so no run of 16 zero bits, and so no start code, forms
  // inside the table. A loaded matrix adds 512 bits.
  BitWriter& matrix(bool load) {
    put(load, 1);
    if (load)
      for (int i = 0; i < 64; ++i) put(16 + i, 8);
    return *this;
  }
  // The last byte is padded with zero bits, so a structure built from it always ends on a byte
  // boundary.
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  // Count of bits written so far; used_ % 8 is the next bit's position in bytes_.back().
  int used_ = 0;
};

// A start code and what follows it.
Bytes structure(std::uint8_t id, const Bytes& body) {
  Bytes out = startCode(id);
  append(out, body);
  return out;
}
Bytes structure(std::uint8_t id, const BitWriter& body) { return structure(id, body.bytes()); }

Bytes sequenceHeader(bool intra, bool nonIntra) {
  // The 62 field bits and two flags make 64 bits, 8 bytes, with no matrices. Each loaded matrix
  // adds 64 bytes, so both matrices give 136.
  return structure(0xB3, BitWriter().ones(62).matrix(intra).matrix(nonIntra));
}
// An extension's fields after its id.
BitWriter extensionId(std::uint32_t id) {
  // The 4-bit id comes first. Callers chain the extension's fields onto the returned writer, and
  // extension() later puts the 0xB5 start code in front.
  BitWriter bits;
  bits.put(id, 4);
  return bits;
}
Bytes extension(const BitWriter& fields) { return structure(0xB5, fields); }
// A system header or packet: its length, then its bytes.
Bytes packet(std::uint8_t id, const Bytes& payload) {
  Bytes out = startCode(id);
  // The length is 2 bytes, big-endian, and counts only the payload: 300 bytes give 01 2C.
  out.push_back(static_cast<std::uint8_t>(payload.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(payload.size()));
  append(out, payload);
  return out;
}
// Extensions whose length depends on flags are built field by field.
Bytes sequenceExtension(bool progressive) {
  // 4 + 8 + 1 + 35 = 48 bits, six bytes, with the progressive flag as the 13th bit.
  return extension(extensionId(1).ones(8).put(progressive, 1).ones(35));
}
Bytes pictureCodingExtension(int pictureStructure, bool topFieldFirst, bool repeatFirstField,
                             bool composite = false) {
  // 4 + 18 + 2 + 1 + 5 + 1 + 2 + 1 = 34 bits, padded to 5 bytes. The composite flag's 20 extra
  // bits make 54 bits, 7 bytes.
  BitWriter bits = extensionId(8);
  bits.ones(18).put(pictureStructure, 2).put(topFieldFirst, 1).ones(5);
  bits.put(repeatFirstField, 1).ones(2).put(composite, 1);
  if (composite) bits.ones(20);
  return extension(bits);
}
Bytes pictureDisplayExtension(int offsets) {
  // Each offset takes 34 bits after the 4-bit id: two offsets give 72 bits, 9 bytes, and three
  // give 106 bits, 14 bytes.
  BitWriter bits = extensionId(7);
  for (int i = 0; i < offsets; ++i) bits.ones(34);
  return extension(bits);
}

// A video stream's first four start codes: sequence header, group, picture, one slice.
Bytes videoStart() {
  // Sizes: sequence header 12 bytes, group 8, picture 8 and slice 14, 42 in all; the slice code
  // sits at 28.
  Bytes out = sequenceHeader(false, false);
  append(out, structure(0xB8, BitWriter().ones(27)));
  append(out, structure(0x00, Bytes(4, 0xFF)));
  append(out, structure(0x01, Bytes(10, 0xFF)));
  return out;
}

// The offset after the last start code in `bytes` (where a walk that ends in slice data stops).
std::uint64_t afterLastStartCode(const Bytes& bytes) {
  // Scans backwards from the last place a four-byte code fits and returns 0 if it finds none. For
  // videoStart() the slice code at 28 gives 32.
  for (std::size_t at = bytes.size() - 4; at > 0; --at)
    if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) return at + 4;
  return 0;
}

std::size_t nthStartCode(const Bytes& bytes, std::uint8_t id, int n) {
  // The id is tested before the count, so `--n` runs only on a start code with the wanted id, and
  // the nth such code is returned.
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at)
    if (bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1 && bytes[at + 3] == id &&
        --n == 0)
      return at;
  ADD_FAILURE() << "no such start code";
  return 0;
}

void expectMpegSize(const Bytes& bytes, std::uint64_t size) {
  const Outcome outcome = process(kMpeg, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, size);
  ASSERT_EQ(outcome.sectors.size(), 1u);
  // The single sector range must end at the sector that holds the stream's last byte.
  EXPECT_EQ(outcome.sectors[0].second, (size - 1) / 512);
}

TEST(MpegTest, SamplesEndWhereTheWalkEnds) {
  const struct {
    const char* name;
    bool endsInSliceData;  // no end code: the walk stops after the last slice's start code
  } cases[] = {
      {"mpeg1-system.mpg", false},
      {"mpeg2-program.vob", false},
      {"mpeg1-video.m1v", true},
      {"mpeg2-video.m2v", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = sample(c.name);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(check(kMpeg, file));
    // A stream that ends in slice data has no code to close it, so its expected end is just after
    // its last start code, not the file's length.
    const std::uint64_t size = c.endsInSliceData ? afterLastStartCode(file) : file.size();
    expectMpegSize(file, size);
    expectMpegSize(withNoise(file, 5000), size);
    // With the program end code the stream is whole, and noise after it is not taken.
    Bytes ended = file;
    // After this end code the walk stops, so neither noise nor a second copy of the stream that
    // follows is counted.
    append(ended, startCode(0xB9));
    expectMpegSize(ended, ended.size());
    expectMpegSize(withNoise(ended, 5000), ended.size());
    // Nor is a stream that follows it at once.
    Bytes followed = ended;
    append(followed, file);
    expectMpegSize(followed, ended.size());
  }
}

TEST(MpegTest, MoreThanFourStartCodesAreNeeded) {
  // videoStart() holds four start codes; its slice takes the last 14 bytes.
  EXPECT_FALSE(process(kMpeg, videoStart()).found);
  // With the slice removed and an end code added there are still four start codes, and the stream
  // is refused too, so the count decides, not the end code.
  Bytes four = videoStart();
  four.resize(four.size() - 14);
  append(four, startCode(0xB9));
  EXPECT_FALSE(process(kMpeg, four).found);

  // Five start codes with the end code last: accepted up to and including that code.
  Bytes ended = videoStart();
  append(ended, startCode(0xB9));
  expectMpegSize(ended, ended.size());
  Bytes sliced = videoStart();
  // A fifth code, another slice, then 100 bytes with no start code in them.
  append(sliced, startCode(0x02));
  sliced.resize(sliced.size() + 100, 0xFF);
  expectMpegSize(sliced, sliced.size() - 100);  // the walk ends after the last start code
}

TEST(MpegTest, HeadersAreReadToTheirEnd) {
  const struct {
    const char* what;
    Bytes structures;
  } cases[] = {
      {"sequence header", sequenceHeader(false, false)},
      {"sequence header, intra matrix", sequenceHeader(true, false)},
      {"sequence header, non-intra matrix", sequenceHeader(false, true)},
      {"sequence header, both matrices", sequenceHeader(true, true)},
      {"group header", structure(0xB8, BitWriter().ones(27))},
      {"sequence extension", sequenceExtension(false)},
      {"sequence display extension", extension(extensionId(2).ones(3).put(0, 1).ones(29))},
      {"sequence display extension, colour", extension(extensionId(2).ones(3).put(1, 1).ones(53))},
      {"quant matrix extension, none",
       extension(extensionId(3).matrix(false).matrix(false).matrix(false).matrix(false))},
      {"quant matrix extension, all four",
       extension(extensionId(3).matrix(true).matrix(true).matrix(true).matrix(true))},
      {"quant matrix extension, chroma non-intra",
       extension(extensionId(3).matrix(false).matrix(false).matrix(false).matrix(true))},
      {"copyright extension", extension(extensionId(4).ones(84))},
      {"scalable extension, data partitioning", extension(extensionId(5).put(0, 2).ones(4))},
      {"scalable extension, spatial", extension(extensionId(5).put(1, 2).ones(4 + 49))},
      {"scalable extension, SNR", extension(extensionId(5).put(2, 2).ones(4))},
      {"scalable extension, temporal",
       extension(extensionId(5).put(3, 2).ones(4).put(0, 1).ones(6))},
      {"scalable extension, temporal mux",
       extension(extensionId(5).put(3, 2).ones(4).put(1, 1).ones(1 + 6))},
      {"picture coding extension", pictureCodingExtension(3, false, false)},
      {"picture coding extension, composite", pictureCodingExtension(3, false, false, true)},
      {"picture spatial scalable extension", extension(extensionId(9).ones(46))},
      {"picture temporal scalable extension", extension(extensionId(10).ones(23))},
      {"an extension id without a layout", extension(extensionId(6))},
      {"MPEG-1 pack header", structure(0xBA, BitWriter().put(2, 4).ones(60))},
      {"MPEG-2 pack header", structure(0xBA, BitWriter().put(1, 2).ones(75).put(0, 3))},
      {"MPEG-2 pack header, stuffing",
       structure(0xBA, BitWriter().put(1, 2).ones(75).put(7, 3).ones(7 * 8))},
      {"system header", packet(0xBB, {0x80, 0x01, 0x01, 0x04, 0xE1, 0xFF})},
      // What a packet holds is not looked at, not even an end code.
      {"padding packet", packet(0xBE, {0x00, 0x00, 0x01, 0xB9, 0xFF, 0xFF})},
      {"video packet", packet(0xE0, Bytes(300, 0x00))},
  };
  // Reading one bit too few or too many moves the end. The display extension with colour is 61
  // bits, 8 bytes, against 37 bits, 5 bytes, without it. All four quant matrices make 4 + 4 × 513
  // = 2056 bits, 257 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = videoStart();
    append(stream, c.structures);
    const std::uint64_t end = stream.size();
    // Each structure follows a valid four-code start. The fill holds no start code, so the stream
    // can end only where the walk computes the structure's end.
    stream.resize(stream.size() + 2000, 0xFF);  // no start code: the walk ends at the header's end
    expectMpegSize(stream, end);
  }
}

TEST(MpegTest, PictureDisplayExtensionFollowsTheCodingExtension) {
  const struct {
    const char* what;
    bool progressiveSequence;
    bool sawCodingExtension;
    int pictureStructure;
    bool topFieldFirst;
    bool repeatFirstField;
    int offsets;
  } cases[] = {
      {"progressive", true, true, 3, false, false, 1},
      {"progressive, repeated field", true, true, 3, false, true, 2},
      {"progressive, repeated top field", true, true, 3, true, true, 3},
      {"interlaced frame", false, true, 3, true, false, 2},
      {"interlaced frame, repeated field", false, true, 3, false, true, 3},
      {"interlaced field", false, true, 1, false, true, 1},
      {"no coding extension yet", false, false, 0, false, false, 2},
  };
  // Each case's offset count is what the walk must derive from the sequence extension's
  // progressive flag and the picture coding extension's structure and field flags. Any other count
  // changes the display extension's byte length, and the size check fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = videoStart();
    append(stream, sequenceExtension(c.progressiveSequence));
    // Without a coding extension the case still expects two offsets: the count the walk must use
    // when none has been seen.
    if (c.sawCodingExtension)
      append(stream, pictureCodingExtension(c.pictureStructure, c.topFieldFirst,
                                            c.repeatFirstField));
    append(stream, pictureDisplayExtension(c.offsets));
    const std::uint64_t end = stream.size();
    stream.resize(stream.size() + 2000, 0xFF);
    expectMpegSize(stream, end);
  }
}

TEST(MpegTest, NextStartCodeIsLookedForWithinALimit) {
  const struct {
    const char* what;
    Bytes structure;  // the start code (and header) before the gap
    std::size_t gap;
    bool continues;
  } cases[] = {
      {"after a picture start code", startCode(0x00), 1024, true},
      {"after a picture start code, too far", startCode(0x00), 1025, false},
      {"after a group header", structure(0xB8, BitWriter().ones(27)), 1024, true},
      {"after a group header, too far", structure(0xB8, BitWriter().ones(27)), 1025, false},
      {"after user data, too far", startCode(0xB2), 1025, false},
      {"after a slice", startCode(0x01), 66560, true},
      {"after a slice, too far", startCode(0x01), 66561, false},
      {"after the last slice code", startCode(0xAF), 66560, true},
      {"after the last slice code, too far", startCode(0xAF), 66561, false},
      {"after a sequence end code", startCode(0xB7), 1025, false},
  };
  // 0xFF gap bytes, which hold no start code, follow the structure, then a slice code and the end
  // code. If the next code lies within the limit for what came before, the stream runs to the end
  // code; otherwise it ends where the gap starts. The cases pin 1024 bytes after a picture code or
  // group header, refuse 1025 after user data or a sequence end code, and allow 66560 after slice
  // codes 0x01 and 0xAF.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes stream = videoStart();
    append(stream, c.structure);
    const std::uint64_t end = stream.size();
    stream.resize(stream.size() + c.gap, 0xFF);
    append(stream, startCode(0x02));
    append(stream, startCode(0xB9));
    expectMpegSize(stream, c.continues ? stream.size() : end);
  }
}

TEST(MpegTest, GapBetweenPacksEndsTheProgramStream) {
  const Bytes file = sample("mpeg1-system.mpg");
  ASSERT_FALSE(file.empty());
  // With 1024 0xFF bytes before the third pack the walk still reaches that pack and takes the
  // whole file. With 1025 the stream ends where the gap starts, the third pack's old offset.
  const std::size_t thirdPack = nthStartCode(file, 0xBA, 3);  // after seven start codes
  for (std::size_t gap : {1024u, 1025u}) {
    SCOPED_TRACE(gap);
    Bytes gapped(file.begin(), file.begin() + thirdPack);
    gapped.resize(gapped.size() + gap, 0xFF);
    gapped.insert(gapped.end(), file.begin() + thirdPack, file.end());
    expectMpegSize(gapped, gap == 1024 ? gapped.size() : thirdPack);
  }
}

TEST(MpegTest, TruncatedStreams) {
  // Cut inside a packet: its length runs past the end.
  const Bytes program = sample("mpeg2-program.vob");
  ASSERT_FALSE(program.empty());
  EXPECT_FALSE(process(kMpeg, truncated(program, 5000)).found);
  // Cut inside the sequence header's matrices.
  const Bytes video = sample("mpeg2-video.m2v");
  ASSERT_FALSE(video.empty());
  EXPECT_FALSE(process(kMpeg, truncated(video, 100)).found);
  // Cut in slice data: the walk ends after the last slice's start code.
  const Bytes cut = truncated(sample("mpeg1-video.m1v"), 3000);
  const std::uint64_t end = afterLastStartCode(cut);
  // These assertions make sure the cut left a slice code (0x01 to 0xAF) as the last code, so the
  // expected end is the one that slice data gives.
  ASSERT_GE(cut[end - 1], 0x01);
  ASSERT_LE(cut[end - 1], 0xAF);
  expectMpegSize(cut, end);
}

TEST(MpegTest, CheckAcceptsTheStreamsFirstStartCodes) {
  // Each of the 256 ids is tried as the first code of an 8-byte buffer padded with 0xFF. Only the
  // listed ids may pass, and they must set the start offset to 0; the same bytes cut to 7 must be
  // refused.
  for (int id = 0; id <= 0xFF; ++id) {
    SCOPED_TRACE(id);
    Bytes first = startCode(static_cast<std::uint8_t>(id));
    first.resize(8, 0xFF);
    const bool expected = id == 0xB3 || id == 0xB5 || id == 0xB8 || id == 0xBA || id == 0xBB ||
                          id == 0xC0 || id == 0xE0;
    std::uint32_t startOffset = 1;
    EXPECT_EQ(check(kMpeg, first, 4096, &startOffset), expected);
    if (expected) {
      EXPECT_EQ(startOffset, 0u);
      EXPECT_FALSE(check(kMpeg, truncated(first, 7)));
    }
  }
  // A third byte other than 01, or a nonzero first byte, is not a start code, even with a pack id
  // after it.
  for (const Bytes& notStart : {Bytes{0x00, 0x00, 0x02, 0xBA, 0x44, 0, 4, 0},
                                Bytes{0x01, 0x00, 0x01, 0xBA, 0x44, 0, 4, 0}})
    EXPECT_FALSE(check(kMpeg, notStart));
}

}  // namespace
}  // namespace sigprobe::test
