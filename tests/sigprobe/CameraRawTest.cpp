// The camera raws with containers of their own: CRW, MRW, RAF and X3F. Byte-built samples
// (tools/signature-samples/tiff-and-raw.sh) and variants of them made here.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

using ::testing::UnorderedElementsAreArray;

constexpr std::int32_t kCrw = 0x06;
constexpr std::int32_t kMrw = 0x0A;
constexpr std::int32_t kOrf = 0x0E;
constexpr std::int32_t kRaf = 0x0F;
constexpr std::int32_t kX3f = 0x10;

void putBe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

void putLe32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::size_t offsetOf(const Bytes& bytes, const std::string& text) {
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(at, bytes.end()) << text;
  return static_cast<std::size_t>(at - bytes.begin());
}

struct SampleCase {
  const char* name;
  std::int32_t type;
  // The fewest leading bytes its processor needs.
  std::size_t readsUpTo;
  std::vector<std::int32_t> checks;
};

const SampleCase kSamples[] = {
    // The root heap's directory offset is the file's last field.
    {"raw-crw", kCrw, 2060, {kCrw, kOrf}},
    // The PRD block at 8, right after the header.
    {"raw-mrw-12bit", kMrw, 40, {kMrw}},
    // The PRD block after two others.
    {"raw-mrw-16bit", kMrw, 82, {kMrw}},
    // The first part's end lies beyond a file cut there.
    {"raw-raf", kRaf, 92, {kRaf}},
    // "SECd", its version and the entry count.
    {"raw-x3f", kX3f, 1848, {kX3f}},
};

void PrintTo(const SampleCase& sampleCase, std::ostream* out) { *out << sampleCase.name; }

class CameraRawSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(CameraRawSamples, SizeIsTheFilesLength) {
  const Bytes bytes = sample(GetParam().name);
  const Outcome outcome = process(GetParam().type, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, bytes.size());
  EXPECT_EQ(process(GetParam().type, withNoise(bytes, 5000)).size, bytes.size());
}

TEST_P(CameraRawSamples, ChecksThatAcceptIt) {
  EXPECT_THAT(acceptingTypes(sample(GetParam().name)),
              UnorderedElementsAreArray(GetParam().checks));
}

TEST_P(CameraRawSamples, CutInsideWhatTheProcessorReadsFails) {
  const Bytes bytes = sample(GetParam().name);
  EXPECT_FALSE(process(GetParam().type, truncated(bytes, GetParam().readsUpTo - 1)).found);
  EXPECT_TRUE(process(GetParam().type, truncated(bytes, GetParam().readsUpTo)).found);
}

INSTANTIATE_TEST_SUITE_P(Samples, CameraRawSamples, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(CameraRawChecks, NeedTheirSignaturesWholeLength) {
  struct Case {
    std::int32_t type;
    const char* sample;
    std::uint32_t minimum;
  };
  for (const Case& c : {Case{kCrw, "raw-crw", 14}, Case{kMrw, "raw-mrw-12bit", 4},
                        Case{kRaf, "raw-raf", 15}, Case{kX3f, "raw-x3f", 4}}) {
    SCOPED_TRACE(c.sample);
    const Bytes bytes = sample(c.sample);
    std::uint32_t startOffset = 1;
    EXPECT_TRUE(check(c.type, bytes, c.minimum, &startOffset));
    EXPECT_EQ(startOffset, 0u);
    EXPECT_FALSE(check(c.type, bytes, c.minimum - 1));
  }
}

// A CRW: the header, `data` zero bytes of the root heap, its directory of `count` entries and
// the directory's offset.
Bytes crw(bool bigEndian, std::uint32_t headerLength, std::uint32_t data, std::uint16_t count) {
  Bytes bytes(headerLength + data + 2 + 10u * count + 4);
  const auto put = [&](std::size_t at, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
      const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
      bytes[at + i] = static_cast<std::uint8_t>(value >> shift);
    }
  };
  std::memcpy(bytes.data(), bigEndian ? "MM" : "II", 2);
  put(2, headerLength, 4);
  std::memcpy(bytes.data() + 6, "HEAPCCDR", 8);
  put(headerLength + data, count, 2);
  put(bytes.size() - 4, data, 4);
  return bytes;
}

// The directory's offset is looked for at even steps from the heap's start, on the page of
// 64 KiB that holds the directory too.
TEST(CameraRawCrw, TheRootDirectoryIsFoundOnItsOwnPage) {
  struct Case {
    const char* what;
    bool bigEndian;
    std::uint32_t headerLength;
    std::uint32_t data;
    std::uint16_t count;
    bool found;
  };
  const Case cases[] = {
      {"little-endian", false, 26, 1000, 3, true},
      {"big-endian", true, 26, 1000, 3, true},
      {"both on the second page", false, 26, 65536 + 1000, 3, true},
      {"across a page boundary", false, 26, 65530, 3, false},
      {"an empty directory", false, 26, 1000, 0, false},
      {"at an odd step", false, 26, 1001, 3, false},
      {"a short header", false, 25, 1000, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes bytes = crw(c.bigEndian, c.headerLength, c.data, c.count);
    const Outcome outcome = process(kCrw, withNoise(bytes, 3000));
    EXPECT_EQ(outcome.found, c.found);
    if (c.found) {
      EXPECT_EQ(outcome.size, bytes.size());
    }
  }
}

// MRW's header length at 4 bounds the block walk; the pixels follow the header.
TEST(CameraRawMrw, ThePrdBlockMustLieInsideTheHeader) {
  struct Case {
    const char* what;
    const char* sample;
    std::uint32_t headerLength;
    bool renamePrd;
    std::uint64_t size;  // 0: not found
  };
  const Case cases[] = {
      {"the smallest header", "raw-mrw-12bit", 32, false, 40 + 32 * 24 * 3 / 2},
      {"a header too short for the pixels to follow", "raw-mrw-12bit", 31, false, 0},
      {"PRD just inside", "raw-mrw-16bit", 43, false, 51 + 32 * 24 * 2},
      {"PRD just past the header", "raw-mrw-16bit", 42, false, 0},
      {"no PRD", "raw-mrw-16bit", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = sample(c.sample);
    if (c.headerLength != 0) putBe32(bytes, 4, c.headerLength);
    if (c.renamePrd) bytes[offsetOf(bytes, std::string("\0PRD", 4)) + 3] = 'X';
    const Outcome outcome = process(kMrw, bytes);
    EXPECT_EQ(outcome.found, c.size != 0);
    if (c.size != 0) {
      EXPECT_EQ(outcome.size, c.size);
    }
  }
}

// RAF's parts, big-endian (offset, length) pairs from 84, follow each other: the table ends at
// an empty offset or at a part that starts inside the one before.
TEST(CameraRawRaf, TheTableOfPartsEndsWhereThePartsStopFollowingEachOther) {
  const Bytes original = sample("raw-raf");
  struct Case {
    const char* what;
    std::size_t pairAt;
    std::uint32_t offset;
    std::uint32_t length;
    std::uint64_t size;  // 0: not found
  };
  const Case cases[] = {
      {"no first part", 84, 0, 100, 0},
      {"the second part inside the first", 92, 500, 64, 566},
      {"a fourth part after the third", 108, 2166, 100, 2266},
      {"a fourth part inside the third", 108, 2000, 100, 2166},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bytes = withNoise(original, 1000);
    putBe32(bytes, c.pairAt, c.offset);
    putBe32(bytes, c.pairAt + 4, c.length);
    const Outcome outcome = process(kRaf, bytes);
    EXPECT_EQ(outcome.found, c.size != 0);
    if (c.size != 0) {
      EXPECT_EQ(outcome.size, c.size);
    }
  }
}

// Without its directory an X3F is taken to be 30 MiB long.
TEST(CameraRawX3f, WithoutADirectoryTheSizeIsThirtyMebibytes) {
  Bytes bytes = sample("raw-x3f-no-directory");
  bytes.resize(31u << 20);
  const Outcome outcome = process(kX3f, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, 0x1E00000u);
  // Cut before its directory, an X3F is that too: the host caps the extent at what is there.
  EXPECT_TRUE(process(kX3f, truncated(sample("raw-x3f"), 1000)).found);
}

TEST(CameraRawX3f, ADirectoryWithoutEntriesIsRefused) {
  Bytes bytes = sample("raw-x3f");
  putLe32(bytes, offsetOf(bytes, "SECd") + 8, 0);
  EXPECT_FALSE(process(kX3f, bytes).found);
}

}  // namespace
}  // namespace sigprobe::test
