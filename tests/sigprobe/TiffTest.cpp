// TIFF and the raws built on it: one directory walker whose subtype decides what a file must
// show. Samples from ImageMagick and byte-built raws (tools/signature-samples/tiff-and-raw.sh),
// and small TIFFs built here for the walk's rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

using ::testing::UnorderedElementsAreArray;

constexpr std::int32_t kTiff = 0x04;
constexpr std::int32_t kDng = 0x07;
constexpr std::int32_t kNef = 0x08;
constexpr std::int32_t kCr2 = 0x09;
constexpr std::int32_t kDcr = 0x0B;
constexpr std::int32_t kPef = 0x0C;
constexpr std::int32_t kSrf = 0x0D;
constexpr std::int32_t kOrf = 0x0E;
// The family's types. All but ORF share one check; ORF's asks only for the byte order, so every
// check of the family accepts a TIFF header.
const std::vector<std::int32_t> kSubtypes = {kTiff, kDng, kNef, kCr2, kDcr, kPef, kSrf, kOrf};

std::vector<std::int32_t> findingSubtypes(const Bytes& bytes) {
  std::vector<std::int32_t> found;
  for (std::int32_t type : kSubtypes)
    if (process(type, bytes).found) found.push_back(type);
  return found;
}

struct SampleCase {
  const char* name;
  std::int32_t type;
  // The processors of the family that find it.
  std::vector<std::int32_t> finders;
  // The fewest leading bytes its processor needs: the end of the last field it reads.
  std::size_t readsUpTo;
  std::vector<std::int32_t> checks;
};

const SampleCase kSamples[] = {
    // ImageMagick writes the directory after the strips and no Make: no camera maker's subtype
    // finds a file that does not name its maker.
    {"tiff-le-lzw", kTiff, {kTiff}, 690, kSubtypes},
    {"tiff-be-plain", kTiff, {kTiff}, 18626, kSubtypes},
    {"tiff-multipage", kTiff, {kTiff}, 1838, kSubtypes},
    {"tiff-nikon-make", kNef, {kNef}, 6708, kSubtypes},
    {"raw-nef", kNef, {kNef}, 432, kSubtypes},
    {"raw-cr2", kCr2, {kCr2}, 536, kSubtypes},
    {"raw-dng", kDng, {kDng}, 418, kSubtypes},
    // Its thumbnail, which ends the file, is known only to the Kodak directory at offset 12.
    {"raw-dcr", kDcr, {kDcr}, 208, kSubtypes},
    {"raw-pef", kPef, {kPef}, 282, kSubtypes},
    {"raw-srf", kSrf, {kSrf}, 162, kSubtypes},
    {"raw-orf", kOrf, {kOrf}, 218, {kOrf}},
};

void PrintTo(const SampleCase& sampleCase, std::ostream* out) { *out << sampleCase.name; }

class TiffSamples : public ::testing::TestWithParam<SampleCase> {};

TEST_P(TiffSamples, SizeIsTheFilesLength) {
  const Bytes bytes = sample(GetParam().name);
  const Outcome outcome = process(GetParam().type, bytes);
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, bytes.size());
  EXPECT_EQ(process(GetParam().type, withNoise(bytes, 5000)).size, bytes.size());
}

TEST_P(TiffSamples, OnlyItsSubtypesFindIt) {
  EXPECT_THAT(findingSubtypes(sample(GetParam().name)),
              UnorderedElementsAreArray(GetParam().finders));
}

TEST_P(TiffSamples, ChecksThatAcceptIt) {
  EXPECT_THAT(acceptingTypes(sample(GetParam().name)),
              UnorderedElementsAreArray(GetParam().checks));
}

// The walk reads the directories, arrays and maker texts; cut any of them and the file is not
// found. Image data it never reads may be cut: the host caps the extent at what is there.
TEST_P(TiffSamples, CutInsideWhatTheWalkReadsFails) {
  const Bytes bytes = sample(GetParam().name);
  EXPECT_FALSE(process(GetParam().type, truncated(bytes, GetParam().readsUpTo - 1)).found);
  EXPECT_TRUE(process(GetParam().type, truncated(bytes, GetParam().readsUpTo)).found);
  EXPECT_FALSE(process(GetParam().type, truncated(bytes, 40)).found);
}

INSTANTIATE_TEST_SUITE_P(Samples, TiffSamples, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<SampleCase>& param) {
                           std::string name = param.param.name;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(TiffChecks, NeedEightBytesOfAHeader) {
  struct Case {
    std::int32_t type;
    const char* sample;
    bool accepted;
  };
  for (const Case& c : {Case{kTiff, "tiff-le-lzw", true}, Case{kTiff, "tiff-be-plain", true},
                        Case{kNef, "raw-nef", true}, Case{kOrf, "raw-orf", true},
                        Case{kOrf, "tiff-be-plain", true}, Case{kTiff, "raw-orf", false}}) {
    SCOPED_TRACE(c.sample);
    const Bytes bytes = sample(c.sample);
    std::uint32_t startOffset = 1;
    EXPECT_EQ(check(c.type, bytes, 8, &startOffset), c.accepted);
    EXPECT_EQ(startOffset, 0u);
    EXPECT_FALSE(check(c.type, bytes, 7));
  }
}

// A directory entry: the value, or the offset of the values when they take more than 4 bytes.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;
};
constexpr std::uint16_t kByte = 1;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;

// A little-endian TIFF of zero bytes with directories and values put where a test says.
class TiffImage {
 public:
  explicit TiffImage(std::uint32_t firstDirectory) : bytes_(4096) {
    std::memcpy(bytes_.data(), "II*\0", 4);
    put32(4, firstDirectory);
  }
  TiffImage& directory(std::uint32_t at, const std::vector<Entry>& entries,
                       std::uint32_t next = 0) {
    put16(at, static_cast<std::uint16_t>(entries.size()));
    std::uint32_t p = at + 2;
    for (const Entry& e : entries) {
      put16(p, e.tag);
      put16(p + 2, e.type);
      put32(p + 4, e.count);
      put32(p + 8, e.value);
      p += 12;
    }
    put32(p, next);
    return *this;
  }
  TiffImage& array(std::uint32_t at, std::uint16_t type, const std::vector<std::uint32_t>& values) {
    for (std::uint32_t v : values) {
      if (type == kShort) {
        put16(at, static_cast<std::uint16_t>(v));
        at += 2;
      } else {
        put32(at, v);
        at += 4;
      }
    }
    return *this;
  }
  TiffImage& text(std::uint32_t at, const std::string& value) {
    std::memcpy(bytes_.data() + at, value.data(), value.size());
    return *this;
  }
  TiffImage& put16(std::uint32_t at, std::uint16_t v) {
    bytes_[at] = static_cast<std::uint8_t>(v);
    bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return *this;
  }
  TiffImage& put32(std::uint32_t at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v));
    return put16(at + 2, static_cast<std::uint16_t>(v >> 16));
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

std::vector<Entry> inTagOrder(std::vector<Entry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  return entries;
}

Entry stripOffset(std::uint32_t offset) { return {273, kLong, 1, offset}; }
Entry stripLength(std::uint32_t length) { return {279, kLong, 1, length}; }
Entry subDirectory(std::uint32_t offset) { return {330, kLong, 1, offset}; }

// The main chain goes on only to directories further into the file.
TEST(TiffChain, EndsAtANextDirectoryThatIsNotFurtherOn) {
  struct Case {
    std::uint32_t next;
    std::uint64_t size;
  };
  for (const Case& c : {Case{200, 800}, Case{50, 60}, Case{100, 60}, Case{0, 60}}) {
    SCOPED_TRACE(c.next);
    TiffImage tiff(100);
    tiff.directory(100, {stripOffset(40), stripLength(20)}, c.next);
    if (c.next != 0 && c.next != 100)
      tiff.directory(c.next, {stripOffset(600), stripLength(200)});
    const Outcome outcome = process(kTiff, tiff.bytes());
    ASSERT_TRUE(outcome.found);
    EXPECT_EQ(outcome.size, c.size);
  }
}

// A chain of SubIFDs `levels` deep below the main directory; only the deepest holds the data
// that ends the file.
TEST(TiffNesting, DirectoriesTwentyLevelsDeepAreWalkedAndNoDeeper) {
  struct Case {
    std::uint32_t levels;
    std::uint64_t size;
  };
  for (const Case& c : {Case{20, 3100}, Case{21, 2100}}) {
    SCOPED_TRACE(c.levels);
    TiffImage tiff(100);
    const auto at = [](std::uint32_t level) { return 100 + 60 * (level - 1); };
    tiff.directory(at(1), {stripOffset(2000), stripLength(100), subDirectory(at(2))});
    for (std::uint32_t level = 2; level < c.levels; ++level)
      tiff.directory(at(level), {subDirectory(at(level + 1))});
    tiff.directory(at(c.levels), {stripOffset(3000), stripLength(100)});
    const Outcome outcome = process(kTiff, tiff.bytes());
    ASSERT_TRUE(outcome.found);
    EXPECT_EQ(outcome.size, c.size);
  }
}

TEST(TiffNesting, ADirectoryThatIsItsOwnSubIfdEnds) {
  TiffImage tiff(8);
  tiff.directory(8, {stripOffset(200), stripLength(100), subDirectory(8)});
  const Outcome outcome = process(kTiff, tiff.bytes());
  ASSERT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, 300u);
}

// Eight SubIFDs that are all the directory itself would make 8^20 walks; the walk gives up.
TEST(TiffNesting, DirectoriesThatMultiplyAreRefusedQuickly) {
  TiffImage tiff(8);
  tiff.directory(8, {stripOffset(200), stripLength(100), {330, kLong, 8, 400}});
  tiff.array(400, kLong, std::vector<std::uint32_t>(8, 8));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(process(kTiff, tiff.bytes()).found);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// A Make text out of line (at 200) names the maker whose subtype alone finds the file; one that
// fits in its entry is not looked at, and without a maker's text no maker's subtype finds it.
// (NEF also needs a Make in each main-chain directory.)
TEST(TiffMaker, OnlyTheMakersSubtypeFindsItsText) {
  struct Case {
    const char* make;
    std::vector<std::int32_t> finders;
  };
  const Case cases[] = {
      {"NIKON CORPORATION", {kNef}},
      {"nikon", {kNef}},
      {"Kodak", {kDcr}},
      {"PENTAX Corporation", {kPef}},
      {"SONY", {kSrf}},
      {"OLYMPUS OPTICAL CO.,LTD", {}},
      {"Canon", {kTiff}},
      {"NIK", {kTiff}},
      {"", {kTiff}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.make);
    TiffImage tiff(8);
    std::vector<Entry> entries = {stripOffset(300), stripLength(100)};
    const auto count = static_cast<std::uint32_t>(std::strlen(c.make) + 1);
    if (count > 4) {
      entries.push_back({271, kAscii, count, 200});
      tiff.text(200, c.make);
    } else if (count > 1) {
      Entry make{271, kAscii, count, 0};
      std::memcpy(&make.value, c.make, count);
      entries.push_back(make);
    }
    tiff.directory(8, inTagOrder(entries));
    std::vector<std::int32_t> found;
    for (std::int32_t type : {kTiff, kNef, kDcr, kPef, kSrf})
      if (process(type, tiff.bytes()).found) found.push_back(type);
    EXPECT_THAT(found, UnorderedElementsAreArray(c.finders));
  }
}

// Entries out of tag order and entries of unknown types are passed over: a Nikon Make there
// does not refuse the file as a TIFF.
TEST(TiffEntries, OutOfOrderAndUnknownTypesArePassedOver) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool found;
  };
  const Case cases[] = {
      {"in order", {{271, kAscii, 18, 200}, stripOffset(300), stripLength(100)}, false},
      {"after a larger tag", {stripOffset(300), stripLength(100), {271, kAscii, 18, 200}}, true},
      {"type 0", {{271, 0, 18, 200}, stripOffset(300), stripLength(100)}, true},
      {"type 14", {{271, 14, 18, 200}, stripOffset(300), stripLength(100)}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiffImage tiff(8);
    tiff.directory(8, c.entries).text(200, "NIKON CORPORATION");
    EXPECT_EQ(process(kTiff, tiff.bytes()).found, c.found);
  }
}

// "CR" at offset 8 marks a CR2 whenever the first directory lies beyond offset 11; a directory
// at 8 leaves no room for the mark, and none is asked for.
TEST(TiffCr2, TheMarkAfterTheHeaderDecidesBetweenCr2AndTheRest) {
  struct Case {
    std::uint32_t firstDirectory;
    bool marked;
    bool foundAsTiff;
    bool foundAsCr2;
  };
  for (const Case& c : {Case{16, true, false, true}, Case{16, false, true, false},
                        Case{12, true, false, true}, Case{8, false, true, true}}) {
    SCOPED_TRACE(c.firstDirectory);
    TiffImage tiff(c.firstDirectory);
    if (c.marked) tiff.text(8, "CR");
    tiff.directory(c.firstDirectory, {stripOffset(300), stripLength(100)});
    EXPECT_EQ(process(kTiff, tiff.bytes()).found, c.foundAsTiff);
    EXPECT_EQ(process(kCr2, tiff.bytes()).found, c.foundAsCr2);
    EXPECT_FALSE(process(kNef, tiff.bytes()).found);
  }
}

// Tags 50706 to 50724 make a DNG: the DNG subtype needs one in each main-chain directory; every
// other subtype refuses the file for one anywhere.
TEST(TiffDng, DngTagsAreWhatTheDngSubtypeNeedsAndTheOthersRefuse) {
  struct Case {
    const char* what;
    std::uint16_t tag;
    bool inSubIfd;
    std::vector<std::int32_t> finders;
  };
  const std::vector<std::int32_t> plain = {kTiff};
  const Case cases[] = {
      {"below the range", 50705, false, plain},
      {"first", 50706, false, {kDng}},
      {"last", 50724, false, {kDng}},
      {"above the range", 50725, false, plain},
      {"in a SubIFD only", 50706, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiffImage tiff(16);
    const Entry dngTag{c.tag, kByte, 4, 0x00000401};
    if (c.inSubIfd) {
      tiff.directory(16, {stripOffset(300), stripLength(100), subDirectory(100)});
      tiff.directory(100, {dngTag});
    } else {
      tiff.directory(16, {stripOffset(300), stripLength(100), dngTag});
    }
    EXPECT_THAT(findingSubtypes(tiff.bytes()), UnorderedElementsAreArray(c.finders));
  }
}

// A DNG's every main-chain directory carries a DNG tag, a NEF's a Make.
TEST(TiffMainChain, EachDirectoryOfItShowsWhatTheSubtypeNeeds) {
  const Entry dngTag{50706, kByte, 4, 0x00000401};
  const Entry make{271, kAscii, 18, 600};
  struct Case {
    std::int32_t type;
    Entry mark;
    bool markInSecond;
    std::uint64_t size;  // 0: not found
  };
  for (const Case& c : {Case{kDng, dngTag, false, 0}, Case{kDng, dngTag, true, 500},
                        Case{kNef, make, false, 0}, Case{kNef, make, true, 618}}) {
    SCOPED_TRACE(c.markInSecond);
    TiffImage tiff(8);
    tiff.text(600, "NIKON CORPORATION");
    tiff.directory(8, inTagOrder({stripOffset(300), stripLength(100), c.mark}), 100);
    std::vector<Entry> second = {stripOffset(400), stripLength(100)};
    if (c.markInSecond) second.push_back(c.mark);
    tiff.directory(100, inTagOrder(second));
    const Outcome outcome = process(c.type, tiff.bytes());
    EXPECT_EQ(outcome.found, c.size != 0);
    if (c.size != 0) {
      EXPECT_EQ(outcome.size, c.size);
    }
  }
}

// Offsets and byte counts of strips, tiles or a JPEG give the end of the image data: the largest
// offset with its own byte count. Values out of line end the file too; texts take an even number
// of bytes.
TEST(TiffImageData, TheLargestOffsetAndItsByteCountEndTheData) {
  struct Array {
    std::uint32_t at;
    std::uint16_t type;
    std::vector<std::uint32_t> values;
  };
  struct Case {
    const char* what;
    std::uint32_t directory;
    std::vector<Entry> entries;
    std::vector<Array> arrays;
    std::uint64_t size;  // 0: not found
  };
  const Case cases[] = {
      {"strips", 8, {{273, kLong, 3, 200}, {279, kLong, 3, 220}},
       {{200, kLong, {500, 100, 300}}, {220, kLong, {10, 900, 20}}}, 510},
      {"16-bit strips", 8, {{273, kShort, 3, 200}, {279, kShort, 3, 220}},
       {{200, kShort, {500, 100, 300}}, {220, kShort, {10, 900, 20}}}, 510},
      {"tiles", 8, {{324, kLong, 1, 700}, {325, kLong, 1, 50}}, {}, 750},
      {"a JPEG", 8, {{513, kLong, 1, 700}, {514, kShort, 1, 60}}, {}, 760},
      {"strips and a JPEG", 8, {stripOffset(300), stripLength(100), {513, kLong, 1, 700},
                                {514, kLong, 1, 60}}, {}, 760},
      {"byte counts alone are added", 8, {{279, kLong, 2, 200}},
       {{200, kLong, {300, 200}}}, 208 + 500},
      {"offsets alone", 8, {stripOffset(300)}, {}, 0},
      {"counts that differ", 8, {{273, kLong, 2, 200}, stripLength(100)},
       {{200, kLong, {300, 400}}}, 0},
      {"an array before the directory", 100, {{273, kLong, 2, 40}, {279, kLong, 2, 200}},
       {{40, kLong, {300, 400}}, {200, kLong, {10, 10}}}, 0},
      {"a value out of line", 8, {stripOffset(8), stripLength(20), {282, kRational, 1, 100}}, {}, 108},
      {"a text of odd length", 8, {stripOffset(8), stripLength(20), {305, kAscii, 27, 100}}, {},
       128},
      {"22 bytes", 8, {stripOffset(8), stripLength(14)}, {}, 0},
      {"23 bytes", 8, {stripOffset(8), stripLength(15)}, {}, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TiffImage tiff(c.directory);
    tiff.directory(c.directory, c.entries);
    for (const Array& a : c.arrays) tiff.array(a.at, a.type, a.values);
    const Outcome outcome = process(kTiff, tiff.bytes());
    EXPECT_EQ(outcome.found, c.size != 0);
    if (c.size != 0) {
      EXPECT_EQ(outcome.size, c.size);
    }
  }
}

// Byte counts without offsets count only in the main chain.
TEST(TiffImageData, ByteCountsAloneInASubIfdAreNoImage) {
  TiffImage tiff(8);
  tiff.directory(8, {subDirectory(100)});
  tiff.directory(100, {stripLength(500)});
  EXPECT_FALSE(process(kTiff, tiff.bytes()).found);
}

// An Olympus raw has a header of its own and nothing else takes it.
TEST(TiffOrf, NeedsItsOwnHeader) {
  struct Case {
    const char* header;
    bool foundAsOrf;
  };
  for (const Case& c : {Case{"IIRO", true}, Case{"II*\0", false}, Case{"IIRS", false}}) {
    SCOPED_TRACE(c.header);
    Bytes bytes = sample("raw-orf");
    std::memcpy(bytes.data(), c.header, 4);
    EXPECT_EQ(process(kOrf, bytes).found, c.foundAsOrf);
    EXPECT_FALSE(process(kTiff, bytes).found);
  }
}

}  // namespace
}  // namespace sigprobe::test
