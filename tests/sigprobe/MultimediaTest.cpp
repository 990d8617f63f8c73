// Audio, video and container formats: MP3 frame walks, files sized by their length field (RIFF,
// AIFF, RIFX, CorelDraw), MIDI chunk chains, QuickTime atom walks and Flash movies.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

// Type ids as the library's table lists them, e.g. 0x17 is the MP3 row.
constexpr std::int32_t kCdr = 0x11, kMp3 = 0x17, kAvi = 0x18, kWav = 0x19, kM4a = 0x1A, kMp4 = 0x1B,
                       kMov = 0x1C, kMidi = 0x1D, kAiff = 0x1E, kDir = 0x30, kDcr = 0x31,
                       kCst = 0x32, kCct = 0x33, kSwf = 0x34, kAep = 0x35;
// The order here fixes the order of every acceptedBy list below, since AcceptedBy collects passing
// checks in this order.
const std::vector<std::int32_t> kFamily = {kCdr,  kMp3, kAvi, kWav, kM4a, kMp4, kMov, kMidi,
                                           kAiff, kDir, kDcr, kCst, kCct, kSwf, kAep};
// Types 0x30 to 0x33 and 0x35, whose checks accept each other's samples; only their processors
// tell them apart.
const std::vector<std::int32_t> kRifxTypes = {kDir, kDcr, kCst, kCct, kAep};

// Rounds up to a multiple of 512: 1 gives 512, 512 stays 512, 513 gives 1024.
std::uint64_t roundUpToSector(std::uint64_t n) { return (n + 511) / 512 * 512; }

// The first part is taken by value, so the call appends to a copy and leaves the caller's bytes
// unchanged.
Bytes joined(Bytes bytes, const Bytes& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

Bytes zeros(std::size_t count) { return Bytes(count, 0); }

// Most significant byte first: 0x100 gives 00 00 01 00.
Bytes bigEndian32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// Test parameter names may hold only letters, digits and underscores, so every other character
// becomes '_': "sine.mp3" becomes "sine_mp3".
std::string testName(std::string text) {
  for (char& c : text)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return text;
}

// ---- Every sample: its size, alone and followed by other data, and cut short. ----

// What a processor makes of the first half of a sample: nothing, or a file cut at the end of
// the available bytes (the host cuts a size beyond them at their last sector).
enum class WhenCut { kFails, kCapped };

struct SampleCase {
  const char* name;
  std::int32_t typeId;
  WhenCut whenCut;
};

class SampleSize : public testing::TestWithParam<SampleCase> {};

// offset is preset to 1 so the test sees check set it to 0. The sector pair is first and last
// 512-byte sector, so a 1000-byte sample gives 0 and 1. The same size with 8192 bytes of noise
// after the sample shows the processor stops at the file's own end.
TEST_P(SampleSize, IsTheFilesLengthWhateverFollows) {
  const SampleCase& c = GetParam();
  const Bytes bytes = sample(c.name);
  ASSERT_FALSE(bytes.empty());
  std::uint32_t offset = 1;
  EXPECT_TRUE(check(c.typeId, bytes, 4096, &offset));
  EXPECT_EQ(offset, 0u);
  const Outcome alone = process(c.typeId, bytes);
  EXPECT_TRUE(alone.found);
  EXPECT_EQ(alone.size, bytes.size());
  EXPECT_EQ(alone.sectors, (decltype(alone.sectors){{0, (bytes.size() - 1) / 512}}));
  const Outcome noisy = process(c.typeId, withNoise(bytes, 8192));
  EXPECT_TRUE(noisy.found);
  EXPECT_EQ(noisy.size, bytes.size());
}

TEST_P(SampleSize, CutShortFailsOrEndsAtTheAvailableBytes) {
  const SampleCase& c = GetParam();
  const Bytes bytes = sample(c.name);
  ASSERT_FALSE(bytes.empty());
  // Seven bytes are too few for any sample here to be found.
  EXPECT_FALSE(process(c.typeId, truncated(bytes, 7)).found);
  const std::size_t half = bytes.size() / 2;
  const Outcome cut = process(c.typeId, truncated(bytes, half));
  if (c.whenCut == WhenCut::kFails) {
    EXPECT_FALSE(cut.found);
    return;
  }
  EXPECT_TRUE(cut.found);
  // A capped result lies between the available bytes and the next sector boundary: a half of 1000
  // bytes allows 1000 to 1024.
  EXPECT_GE(cut.size, half);
  EXPECT_LE(cut.size, roundUpToSector(half));
}

std::string sampleCaseName(const testing::TestParamInfo<SampleCase>& info) {
  // E.g. "sine.mp3" with type 0x17 gives "sine_mp3_type23", the id written in decimal.
  return testName(std::string(info.param.name) + "_type" + std::to_string(info.param.typeId));
}

// The three MP3 samples give nothing when halved, while the length-field formats below report a
// capped file.
INSTANTIATE_TEST_SUITE_P(Mp3, SampleSize,
                         testing::Values(SampleCase{"sine.mp3", kMp3, WhenCut::kFails},
                                         SampleCase{"sine-id3v2.mp3", kMp3, WhenCut::kFails},
                                         SampleCase{"sine-id3v1.mp3", kMp3, WhenCut::kFails}),
                         sampleCaseName);
INSTANTIATE_TEST_SUITE_P(Riff, SampleSize,
                         testing::Values(SampleCase{"sine.wav", kWav, WhenCut::kCapped},
                                         SampleCase{"testsrc.avi", kAvi, WhenCut::kCapped},
                                         SampleCase{"sine.aiff", kAiff, WhenCut::kCapped},
                                         SampleCase{"drawing.cdr", kCdr, WhenCut::kCapped},
                                         SampleCase{"movie-rifx.dir", kDir, WhenCut::kCapped},
                                         SampleCase{"movie-xfir.dir", kDir, WhenCut::kCapped},
                                         SampleCase{"movie.dcr", kDcr, WhenCut::kCapped},
                                         SampleCase{"cast.cst", kCst, WhenCut::kCapped},
                                         SampleCase{"cast.cct", kCct, WhenCut::kCapped},
                                         SampleCase{"project.aep", kAep, WhenCut::kCapped}),
                         sampleCaseName);
// The plain MIDI file gives nothing when halved, while its RMI form is reported capped.
INSTANTIATE_TEST_SUITE_P(Midi, SampleSize,
                         testing::Values(SampleCase{"two-tracks.mid", kMidi, WhenCut::kFails},
                                         SampleCase{"two-tracks.rmi", kMidi, WhenCut::kCapped}),
                         sampleCaseName);
// testsrc.mp4 is sized both by the MP4 and by the MOV processor.
INSTANTIATE_TEST_SUITE_P(QuickTime, SampleSize,
                         testing::Values(SampleCase{"testsrc.mp4", kMp4, WhenCut::kCapped},
                                         SampleCase{"testsrc.mp4", kMov, WhenCut::kCapped},
                                         SampleCase{"testsrc.mov", kMov, WhenCut::kCapped},
                                         SampleCase{"sine.m4a", kM4a, WhenCut::kCapped}),
                         sampleCaseName);
INSTANTIATE_TEST_SUITE_P(Flash, SampleSize,
                         testing::Values(SampleCase{"movie.swf", kSwf, WhenCut::kCapped}),
                         sampleCaseName);

// ---- Every sample: which of this family's checks accept its first cluster. ----

struct CheckCase {
  const char* name;
  std::vector<std::int32_t> acceptedBy;  // in kFamily's order
};

class AcceptedBy : public testing::TestWithParam<CheckCase> {};

// Every check of kFamily runs on the whole sample with the default arguments, and the ids that
// pass are pushed in kFamily's order so the vector compares as it stands.
TEST_P(AcceptedBy, OnlyItsOwnTypesOfTheFamily) {
  const Bytes bytes = sample(GetParam().name);
  ASSERT_FALSE(bytes.empty());
  std::vector<std::int32_t> accepted;
  for (std::int32_t type : kFamily)
    if (check(type, bytes)) accepted.push_back(type);
  EXPECT_EQ(accepted, GetParam().acceptedBy);
}

std::string checkCaseName(const testing::TestParamInfo<CheckCase>& info) {
  return testName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Mp3, AcceptedBy,
                         testing::Values(CheckCase{"sine.mp3", {kMp3}},
                                         CheckCase{"sine-id3v2.mp3", {kMp3}},
                                         // A WAV cluster is offered to the MP3 processor too.
                                         CheckCase{"sine.wav", {kMp3, kWav}}),
                         checkCaseName);
// Each RIFX sample passes all the kRifxTypes checks; RiffRifx shows their processors then keep
// them apart.
INSTANTIATE_TEST_SUITE_P(
    Riff, AcceptedBy,
    testing::Values(CheckCase{"testsrc.avi", {kAvi}}, CheckCase{"sine.aiff", {kAiff}},
                    CheckCase{"drawing.cdr", {kCdr}}, CheckCase{"movie-rifx.dir", kRifxTypes},
                    CheckCase{"movie.dcr", kRifxTypes}, CheckCase{"project.aep", kRifxTypes}),
    checkCaseName);
INSTANTIATE_TEST_SUITE_P(Midi, AcceptedBy,
                         testing::Values(CheckCase{"two-tracks.mid", {kMidi}},
                                         CheckCase{"two-tracks.rmi", {kMidi}}),
                         checkCaseName);
// The MP4 sample also passes the MOV check, but the MOV sample does not pass the MP4 check.
INSTANTIATE_TEST_SUITE_P(QuickTime, AcceptedBy,
                         testing::Values(CheckCase{"testsrc.mp4", {kMp4, kMov}},
                                         CheckCase{"testsrc.mov", {kMov}},
                                         CheckCase{"sine.m4a", {kM4a}}),
                         checkCaseName);
INSTANTIATE_TEST_SUITE_P(Flash, AcceptedBy,
                         testing::Values(CheckCase{"movie.swf", {kSwf}},
                                         CheckCase{"movie-compressed.swf", {kSwf}}),
                         checkCaseName);

// ---- MP3 ----

// MPEG-1 Layer III, 32 kbit/s, 32 kHz, mono: frames of 144 bytes.
const Bytes kLayer3Header = {0xFF, 0xFB, 0x18, 0xC4};

// `count` frames of `length` bytes, each `header` and zeros.
Bytes frames(const Bytes& header, std::uint32_t length, std::size_t count) {
  // The buffer is zeroed and four header bytes are copied to each frame start, so header needs at
  // least four bytes.
  Bytes bytes(length * count, 0);
  for (std::size_t i = 0; i < count; ++i) std::memcpy(&bytes[i * length], header.data(), 4);
  return bytes;
}

TEST(Mp3Check, AcceptsMpegAudioHeadersAndId3v2Tags) {
  struct Case {
    Bytes bytes;
    bool accepted;
  };
  // At least 10 bytes are needed; an ID3 tag is refused when its version or revision byte is 0xFF
  // or a size byte has its high bit set, since each size byte holds seven bits.
  const Case cases[] = {
      {{0xFF, 0xFB, 0x18, 0xC4, 0, 0, 0, 0, 0, 0}, true},
      {{0xFF, 0xFB, 0x18, 0xC4, 0, 0, 0, 0, 0}, false},     // 9 bytes
      {{0xFF, 0xDB, 0x18, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // no sync
      {{0xFF, 0xE3, 0x18, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // MPEG-2.5
      {{0xFF, 0xEB, 0x18, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // reserved version
      {{0xFF, 0xF9, 0x18, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // reserved layer
      {{0xFF, 0xFB, 0x08, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // free bit rate
      {{0xFF, 0xFB, 0xF8, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // bad bit rate
      {{0xFF, 0xFB, 0x1C, 0xC4, 0, 0, 0, 0, 0, 0}, false},  // reserved sample rate
      {{0xFF, 0xF5, 0x18, 0xC4, 0, 0, 0, 0, 0, 0}, true},   // MPEG-2 Layer II
      {{'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, true},
      {{'I', 'D', '3', 0xFF, 0, 0, 0, 0, 2, 1}, false},
      {{'I', 'D', '3', 4, 0xFF, 0, 0, 0, 2, 1}, false},
      {{'I', 'D', '3', 4, 0, 0, 0, 0x80, 2, 1}, false},
  };
  for (const Case& c : cases) {
    // The index comes from the element's address and only labels failures.
    const std::size_t i = static_cast<std::size_t>(&c - cases);
    std::uint32_t offset = 1;
    EXPECT_EQ(check(kMp3, c.bytes, 4096, &offset), c.accepted) << "case " << i;
    EXPECT_EQ(offset, 0u) << "case " << i;
  }
}

TEST(Mp3Walk, NeedsTenFrames) {
  // Nine frames are too few and give size 0; ten give 1440 and eleven 1584, and the trailing zeros
  // never add to the size.
  for (const std::size_t count : {1u, 9u, 10u, 11u}) {
    for (const std::size_t after : {0u, 1000u}) {
      const Outcome outcome =
          process(kMp3, joined(frames(kLayer3Header, 144, count), zeros(after)));
      EXPECT_EQ(outcome.found, count >= 10) << count << " frames, " << after << " after";
      EXPECT_EQ(outcome.size, count >= 10 ? 144 * count : 0);
    }
  }
}

TEST(Mp3Walk, FrameLengthsFollowTheBitRateAndSampleRateTables) {
  struct Case {
    Bytes header;
    std::uint32_t length;
  };
  const Case cases[] = {
      {{0xFF, 0xFB, 0x92, 0xC4}, 418},   // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, padded
      {{0xFF, 0xFB, 0xE4, 0xC4}, 960},   // MPEG-1 Layer III, 320 kbit/s, 48 kHz
      {{0xFF, 0xFD, 0xE8, 0xC4}, 1728},  // MPEG-1 Layer II, 384 kbit/s, 32 kHz
      {{0xFF, 0xFF, 0xEA, 0xC4}, 676},   // MPEG-1 Layer I, 448 kbit/s, 32 kHz, padded
      {{0xFF, 0xFF, 0x10, 0xC4}, 32},    // MPEG-1 Layer I, 32 kbit/s, 44.1 kHz
      {{0xFF, 0xF5, 0x18, 0xC4}, 72},    // MPEG-2 Layer II, 8 kbit/s, 16 kHz
      {{0xFF, 0xF7, 0xE4, 0xC4}, 512},   // MPEG-2 Layer I, 256 kbit/s, 24 kHz
      // MPEG-2 Layer III frames hold half the samples: 72000 x bit rate / sample rate.
      {{0xFF, 0xF3, 0xE0, 0xC4}, 522},   // MPEG-2 Layer III, 160 kbit/s, 22.05 kHz
      {{0xFF, 0xF3, 0x92, 0xC4}, 262},   // MPEG-2 Layer III, 80 kbit/s, 22.05 kHz, padded
  };
  for (const Case& c : cases) {
    // Ten frames, enough for the walk to accept, then 64 zeros that must not count.
    const Outcome outcome = process(kMp3, joined(frames(c.header, c.length, 10), zeros(64)));
    EXPECT_TRUE(outcome.found) << c.length;
    EXPECT_EQ(outcome.size, 10u * c.length);
  }
}

TEST(Mp3Walk, EndsAtAFrameOfAnotherVersionOrLayer) {
  struct Case {
    Bytes header;
    std::uint32_t length;
    std::uint64_t size;
  };
  // Ten 144-byte MPEG-1 Layer III frames come first, so the walk stops at 1440 when version or
  // layer change; a new bit rate alone (144 x 128000 / 32000 = 576) does not stop it, giving 1440
  // + 2880.
  const Case cases[] = {
      {{0xFF, 0xFD, 0x18, 0xC4}, 144, 1440},            // MPEG-1 Layer II
      {{0xFF, 0xF3, 0x18, 0xC4}, 36, 1440},             // MPEG-2 Layer III
      {{0xFF, 0xFB, 0x98, 0xC4}, 576, 1440 + 5 * 576},  // the same, at 128 kbit/s
  };
  for (const Case& c : cases) {
    const Bytes bytes =
        joined(joined(frames(kLayer3Header, 144, 10), frames(c.header, c.length, 5)), zeros(64));
    EXPECT_EQ(process(kMp3, bytes).size, c.size) << c.length;
  }
}

TEST(Mp3Walk, SkipsAnId3v2TagAndItsFooter) {
  // The size bytes 0 0 2 1, seven bits each: 257 bytes after the header, and the footer's 10
  // when the flags announce one.
  for (const std::uint8_t flags : {std::uint8_t{0x00}, std::uint8_t{0x10}}) {
    // With the footer flag 0x10 this is 10 + 257 + 10 = 277 bytes.
    const std::uint64_t tag = 10 + 257 + (flags ? 10 : 0);
    Bytes bytes = {'I', 'D', '3', 4, 0, flags, 0, 0, 2, 1};
    bytes.resize(tag, 0);
    const Outcome outcome =
        process(kMp3, joined(joined(bytes, frames(kLayer3Header, 144, 10)), zeros(64)));
    EXPECT_TRUE(outcome.found) << int{flags};
    EXPECT_EQ(outcome.size, tag + 1440) << int{flags};
  }
}

TEST(Mp3Walk, StopsPast100MB) {
  // MPEG-1 Layer III, 320 kbit/s, 32 kHz: 1440-byte frames. The walk goes on while a frame
  // starts at or before 0x6400000 and ends at the first frame start past it.
  const Bytes header = {0xFF, 0xFB, 0xE8, 0xC4};
  // 0x6400000 is 104857600, and 104857600 / 1440 = 72817 after truncation, so the first frame
  // start past it is frame 72818, at 104857920.
  const std::uint64_t end = (0x6400000 / 1440 + 1) * 1440;
  // Ten frames more than that end follow, so the stop comes from the limit, not from the bytes
  // running out.
  const Outcome outcome = process(kMp3, frames(header, 1440, end / 1440 + 10));
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, end);
}

TEST(Mp3Walk, RefusesTheWavClusterItsCheckAccepts) {
  const Bytes wav = sample("sine.wav");
  ASSERT_FALSE(wav.empty());
  EXPECT_TRUE(check(kMp3, wav));
  // The check accepts the WAV cluster, but the MP3 walk finds no file in it, while the WAV
  // processor does.
  EXPECT_FALSE(process(kMp3, withNoise(wav, 4096)).found);
  EXPECT_TRUE(process(kWav, wav).found);
}

// ---- RIFF, AIFF, RIFX, CorelDraw ----

TEST(RiffRifx, EachFormTypeIsSizedOnlyByItsOwnProcessor) {
  const struct {
    const char* name;
    std::int32_t typeId;
  } cases[] = {{"movie-rifx.dir", kDir}, {"movie-xfir.dir", kDir}, {"movie.dcr", kDcr},
               {"cast.cst", kCst},       {"cast.cct", kCct},       {"project.aep", kAep}};
  // Each sample goes through all five RIFX-family processors and is found only by its own.
  for (const auto& c : cases) {
    const Bytes bytes = sample(c.name);
    for (std::int32_t type : kRifxTypes)
      EXPECT_EQ(process(type, bytes).found, type == c.typeId) << c.name << " as " << type;
  }
}

TEST(RiffRifx, FieldsAreReadInTheSignaturesByteOrder) {
  // The length bytes 00 00 01 00: 0x100 big-endian, 0x10000 little-endian.
  struct Case {
    const char* signature;
    const char* form;
    bool found;
    std::uint64_t size;
  };
  const Case cases[] = {
      {"RIFX", "MV93", true, 0x100 + 8},
      {"XFIR", "39VM", true, 0x10000 + 8},
      {"RIFX", "39VM", false, 0},
      {"XFIR", "MV93", false, 0},
  };
  for (const Case& c : cases) {
    // 0x11000 bytes leave room for the little-endian reading, 0x10000 + 8. The 1 at offset 6 sits
    // in the length field at bytes 4 to 7, and the size is that length plus the 8-byte header; a
    // form written in the other byte order from the signature is refused.
    Bytes bytes(0x11000, 0);
    std::memcpy(&bytes[0], c.signature, 4);
    bytes[6] = 1;
    std::memcpy(&bytes[8], c.form, 4);
    const Outcome outcome = process(kDir, bytes);
    EXPECT_EQ(outcome.found, c.found) << c.signature << " " << c.form;
    EXPECT_EQ(outcome.size, c.size) << c.signature << " " << c.form;
  }
}

TEST(RiffContainers, AreRefusedWithAnotherFormType) {
  const Bytes wav = sample("sine.wav");
  ASSERT_FALSE(wav.empty());
  // A WAV file is refused by the AVI, CorelDraw, MIDI and AIFF processors, and an AVI file by the
  // WAV one.
  for (std::int32_t type : {kAvi, kCdr, kMidi, kAiff})
    EXPECT_FALSE(process(type, wav).found) << type;
  EXPECT_FALSE(process(kWav, sample("testsrc.avi")).found);
}

// ---- MIDI ----

// A MIDI chunk: its id, a big-endian length and that many zeros.
Bytes midiChunk(const char* id, std::uint32_t length) {
  Bytes bytes = joined(Bytes(id, id + 4), bigEndian32(length));
  // An 8-byte header plus length zeros: "MThd" with 6 gives 14 bytes.
  bytes.resize(8 + length, 0);
  return bytes;
}

TEST(MidiChunks, TheTrackChainEndsTheFile) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool found;
    std::uint64_t size;
  };
  const Bytes noTrack = joined(midiChunk("MThd", 6), midiChunk("MTrx", 4));
  const Bytes oneTrack = joined(midiChunk("MThd", 6), midiChunk("MTrk", 4));
  const Bytes longHeader =
      joined(joined(joined(midiChunk("MThd", 8), midiChunk("MTrk", 4)), midiChunk("MTrk", 0)),
             midiChunk("XFIH", 4));
  // oneTrack is 14 + 12 = 26 bytes; longHeader counts 16 + 12 + 8 = 36 and leaves out the XFIH
  // chunk after the tracks; cut to 25 bytes the track announces 4 bytes but holds 3, so nothing is
  // found; a header followed by a chunk other than MTrk gives nothing.
  const Case cases[] = {
      {"no track", noTrack, false, 0},
      {"a track at the end of the bytes", oneTrack, true, 26},
      {"a track, then zeros", joined(oneTrack, zeros(100)), true, 26},
      {"a longer header, two tracks and another chunk", longHeader, true, 36},
      {"a track longer than the bytes", truncated(oneTrack, 25), false, 0},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(kMidi, c.bytes);
    EXPECT_EQ(outcome.found, c.found) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

// ---- QuickTime ----

// An atom header: a big-endian size and a type.
Bytes atom(std::uint32_t size, const char* type) {
  return joined(bigEndian32(size), Bytes(type, type + 4));
}

// A 20-byte "ftyp" atom of brand "qt  ".
Bytes fileTypeAtom() {
  // 8 header bytes plus three 4-byte fields make 20.
  Bytes bytes = atom(20, "ftyp");
  for (const char* text : {"qt  ", "\0\0\2\0", "qt  "}) bytes.insert(bytes.end(), text, text + 4);
  return bytes;
}

TEST(QuickTimeAtoms, TheWalkEndsAtAnAtomItCannotSize) {
  struct Case {
    const char* what;
    Bytes after;  // what follows the "ftyp" atom
    std::uint64_t size;
  };
  auto then = [](const Bytes& header, std::size_t zeroCount) {
    return joined(header, zeros(zeroCount));
  };
  // An atom of size 0 runs to the end of the bytes, giving 20 + 8 + 1000 after 1000 bytes but 20 +
  // 0xA00000 after 11 MB. Sizes below 8, above 0x10000000 or a type with '{' or '/' stop the walk
  // before that atom, and an atom longer than the bytes is cut at their end; eight zero bytes also
  // leave the size at 20.
  const Case cases[] = {
      {"an atom of size 0 and 11 MB", then(atom(0, "mdat"), 0xB00000), 20 + 0xA00000},
      {"an atom of size 0 and 1000 bytes", then(atom(0, "mdat"), 1000), 20 + 8 + 1000},
      {"an atom of size 1", then(atom(1, "mdat"), 1000), 20},
      {"an atom of size 7", then(atom(7, "mdat"), 1000), 20},
      {"an atom above 256 MB", then(atom(0x10000001, "mdat"), 1000), 20},
      {"an atom type with '{'", then(atom(100, "mda{"), 1000), 20},
      {"an atom type with '/'", then(atom(100, "mda/"), 1000), 20},
      {"an atom longer than the bytes", then(atom(5000, "mdat"), 1000), 20 + 8 + 1000},
      {"two atoms", then(atom(108, "moov"), 100), 20 + 108},
      {"8 bytes after", zeros(8), 20},
  };
  for (const Case& c : cases) {
    const Outcome outcome = process(kMov, joined(fileTypeAtom(), c.after));
    EXPECT_TRUE(outcome.found) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

TEST(QuickTimeAtoms, NeedMoreThan8BytesAndAFirstAtomItCanSize) {
  // 8 bytes of the ftyp atom are refused and 9 are found; a space as the first type character
  // leaves no first atom to size, so nothing is found.
  EXPECT_FALSE(process(kMov, truncated(fileTypeAtom(), 8)).found);
  EXPECT_TRUE(process(kMov, truncated(fileTypeAtom(), 9)).found);
  Bytes badType = fileTypeAtom();
  badType[4] = ' ';
  EXPECT_FALSE(process(kMov, badType).found);
}

TEST(QuickTimeChecks, MovAcceptsAMovieAtomFirstInAsFewAs8Bytes) {
  // A moov atom first is accepted from its 8-byte header alone; 7 bytes or an mdat atom first are
  // refused, and the MP4 check refuses the first 11 bytes of the MP4 sample.
  EXPECT_TRUE(check(kMov, atom(100, "moov")));
  EXPECT_FALSE(check(kMov, truncated(atom(100, "moov"), 7)));
  EXPECT_FALSE(check(kMov, atom(100, "mdat")));
  EXPECT_FALSE(check(kMp4, truncated(sample("testsrc.mp4"), 11)));
}

// ---- Flash ----

TEST(FlashHeader, GivesTheLengthUpTo1GB) {
  struct Case {
    const char* signature;
    std::uint8_t version;
    std::uint32_t length;
    bool accepted;
    bool found;
  };
  // Version bytes up to 0x1F are accepted and 0x20 is not; lengths of 100 and 0x40000000 are
  // found, while 0 and 0x40000001 pass the check but are not found.
  const Case cases[] = {
      {"FWS", 0x1F, 100, true, true},      {"CWS", 10, 100, true, true},
      {"FWS", 0x20, 100, false, false},    {"FWX", 10, 100, false, false},
      {"FWS", 10, 0x40000000, true, true}, {"FWS", 10, 0x40000001, true, false},
      {"FWS", 10, 0, true, false},
  };
  for (const Case& c : cases) {
    Bytes bytes(c.signature, c.signature + 3);
    bytes.push_back(c.version);
    // The length goes in little-endian, least significant byte first.
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(c.length >> shift));
    bytes.resize(512, 0);
    EXPECT_EQ(check(kSwf, bytes), c.accepted) << c.signature << " " << c.length;
    const Outcome outcome = process(kSwf, bytes);
    EXPECT_EQ(outcome.found, c.found) << c.signature << " " << c.length;
    // Only lengths that fit in the 512 bytes are compared with the size found.
    if (c.found && c.length <= bytes.size()) {
      EXPECT_EQ(outcome.size, c.length);
    }
  }
}

TEST(FlashHeader, ACompressedMovieIsSizedByItsUncompressedLength) {
  const Bytes bytes = sample("movie-compressed.swf");
  ASSERT_GE(bytes.size(), 8u);
  // Bytes 4 to 7 hold the uncompressed length, little-endian, which exceeds the compressed file's
  // own size.
  const std::uint64_t stated = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
  EXPECT_GT(stated, bytes.size());
  const Outcome outcome = process(kSwf, withNoise(bytes, 4096));
  EXPECT_TRUE(outcome.found);
  // The size found is the stated uncompressed length, not the compressed file's size.
  EXPECT_EQ(outcome.size, stated);
}

}  // namespace
}  // namespace sigprobe::test
