// ZIP, RAR and cabinet archives: recognised by their checks and sized by their processors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/sigprobe/Samples.h"

namespace sigprobe::test {
namespace {

constexpr std::int32_t kZip = 0x25;
constexpr std::int32_t kRar = 0x26;
constexpr std::int32_t kCab = 0x27;

std::uint32_t le32At(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

void put32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The offset of the first occurrence of `text` in `bytes`; fails the test when there is none.
std::size_t offsetOf(const Bytes& bytes, const std::string& text) {
  const auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  EXPECT_NE(at, bytes.end()) << "no \"" << text << "\"";
  return static_cast<std::size_t>(at - bytes.begin());
}

struct ArchiveSample {
  const char* name;
  std::int32_t type;
};

class ArchiveSamples : public ::testing::TestWithParam<ArchiveSample> {};

std::string sampleName(const ::testing::TestParamInfo<ArchiveSample>& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

TEST_P(ArchiveSamples, AreRecognisedAndSizedToTheirLength) {
  const Bytes bytes = sample(GetParam().name);
  ASSERT_FALSE(bytes.empty());
  std::uint32_t startOffset = 1;
  EXPECT_TRUE(check(GetParam().type, bytes, 4096, &startOffset));
  EXPECT_EQ(startOffset, 0u);

  const Outcome whole = process(GetParam().type, bytes);
  EXPECT_TRUE(whole.found);
  EXPECT_EQ(whole.size, bytes.size());
  const decltype(whole.sectors) allSectors = {{0, (bytes.size() - 1) / 512}};
  EXPECT_EQ(whole.sectors, allSectors);

  for (std::uint32_t seed : {1u, 2u, 3u}) {
    const Outcome noisy = process(GetParam().type, withNoise(bytes, 5000, seed));
    EXPECT_TRUE(noisy.found) << "seed " << seed;
    EXPECT_EQ(noisy.size, bytes.size()) << "seed " << seed;
  }
}

INSTANTIATE_TEST_SUITE_P(Archive, ArchiveSamples,
                         ::testing::Values(ArchiveSample{"archive-zip-stored", kZip},
                                           ArchiveSample{"archive-zip-deflated", kZip},
                                           ArchiveSample{"archive-zip-descriptors", kZip},
                                           ArchiveSample{"archive-rar", kRar},
                                           ArchiveSample{"archive-cab", kCab}),
                         sampleName);

// ZIP

// The central directory's offset, from the end of central directory record (no comment).
std::size_t centralDirectoryOffset(const Bytes& zip) { return le32At(zip, zip.size() - 22 + 16); }

TEST(ArchiveZip, EntriesWithDataDescriptorsAreSizedThroughToTheEndRecord) {
  const Bytes zip = sample("archive-zip-descriptors");
  ASSERT_GT(zip.size(), 30u);
  ASSERT_TRUE(zip[6] & 0x08) << "the sample's first entry has no data descriptor";
  EXPECT_EQ(le32At(zip, zip.size() - 22), 0x06054B50u);
  EXPECT_EQ(process(kZip, zip).size, zip.size());
}

TEST(ArchiveZip, ACentralDirectoryHeaderAtTheStartIsRefused) {
  const Bytes zip = sample("archive-zip-stored");
  ASSERT_GT(zip.size(), 22u);
  const Bytes directory(zip.begin() + static_cast<std::ptrdiff_t>(centralDirectoryOffset(zip)),
                        zip.end());
  ASSERT_EQ(le32At(directory, 0), 0x02014B50u);
  EXPECT_FALSE(check(kZip, directory));
  EXPECT_FALSE(process(kZip, directory).found);
}

TEST(ArchiveZip, AnEmptyArchiveIsItsEndRecord) {
  Bytes empty(22, 0);
  put32(empty, 0, 0x06054B50);
  // Not a start the check looks for, but the processor sizes it when asked.
  EXPECT_FALSE(check(kZip, empty));
  const Outcome outcome = process(kZip, withNoise(empty, 100));
  EXPECT_TRUE(outcome.found);
  EXPECT_EQ(outcome.size, 22u);
}

TEST(ArchiveZip, ALocalHeaderAfterTheCentralDirectoryStartsAnotherFile) {
  const Bytes first = sample("archive-zip-stored");
  Bytes joined = first;
  // A second archive right behind the first one's end record.
  const Bytes second = sample("archive-zip-deflated");
  joined.insert(joined.end(), second.begin(), second.end());
  EXPECT_EQ(process(kZip, joined).size, first.size());
}

TEST(ArchiveZip, ATruncatedArchiveEndsAfterItsLastCompleteRecord) {
  const Bytes zip = sample("archive-zip-stored");
  ASSERT_GT(zip.size(), 22u);
  const std::size_t directory = centralDirectoryOffset(zip);
  const std::size_t endRecord = zip.size() - 22;
  struct Cut {
    std::size_t length;
    std::uint64_t size;  // 0: refused
  };
  const Cut cuts[] = {
      {29, 0},                     // inside the first local header
      {60, 0},                     // inside the first entry's data
      {directory + 10, directory},  // inside the first central directory header
      {endRecord + 21, endRecord},  // inside the end record
  };
  for (const Cut& cut : cuts) {
    const Outcome outcome = process(kZip, truncated(zip, cut.length));
    EXPECT_EQ(outcome.found, cut.size != 0) << "cut at " << cut.length;
    EXPECT_EQ(outcome.size, cut.size) << "cut at " << cut.length;
  }
}

TEST(ArchiveZip, AMissingDataDescriptorEndsTheWalk) {
  Bytes zip = sample("archive-zip-descriptors");
  // Every descriptor signature spoilt: the first entry's data never ends.
  for (std::size_t at = 0; at + 4 <= zip.size(); ++at)
    if (le32At(zip, at) == 0x08074B50) zip[at + 3] = 0;
  EXPECT_FALSE(process(kZip, zip).found);
}

// RAR

// The sample: marker block, archive header, the files "first.txt" and "second.txt" (each a
// file header and its data) and the end block.
struct RarCase {
  const char* what;
  Bytes bytes;
  std::uint64_t size;  // 0: refused
};

TEST(ArchiveRar, FourValidBlocksAreNeededAndHeaderCrcsAreChecked) {
  const Bytes rar = sample("archive-rar");
  ASSERT_GT(rar.size(), 100u);
  const std::size_t archiveHeader = 7;
  const std::size_t secondFile = offsetOf(rar, "second.txt") - 32;
  const std::size_t endBlock = rar.size() - 7;
  auto changed = [&rar](std::size_t at, std::uint8_t value) {
    Bytes bytes = rar;
    bytes[at] = value;
    return bytes;
  };

  const RarCase cases[] = {
      {"four blocks, the end block cut off", truncated(rar, endBlock), endBlock},
      {"three blocks", truncated(rar, secondFile), 0},
      {"archive header CRC wrong", changed(archiveHeader, rar[archiveHeader] ^ 1), 0},
      {"first file name not its CRC's", changed(offsetOf(rar, "first.txt"), 'F'), 0},
      {"second file name not its CRC's", changed(offsetOf(rar, "second.txt"), 'S'), 0},
      {"file data is not under the header CRC", changed(offsetOf(rar, "line 1 "), 'L'),
       rar.size()},
      {"block type 0x80", changed(endBlock + 2, 0x80), rar.size()},
      {"block type 0x81 ends the walk", changed(endBlock + 2, 0x81), endBlock},
      {"block type 0x6F ends the walk", changed(endBlock + 2, 0x6F), endBlock},
      {"head size below 7 ends the walk", changed(endBlock + 5, 6), endBlock},
      {"second block not an archive header", changed(archiveHeader + 2, 0x74), 0},
      {"second file's data cut short", truncated(rar, endBlock - 1), 0},
  };
  for (const RarCase& c : cases) {
    const Outcome outcome = process(kRar, c.bytes);
    EXPECT_EQ(outcome.found, c.size != 0) << c.what;
    EXPECT_EQ(outcome.size, c.size) << c.what;
  }
}

TEST(ArchiveRar, TheCheckWantsTheWholeMarker) {
  const Bytes rar = sample("archive-rar");
  ASSERT_GT(rar.size(), 7u);
  EXPECT_TRUE(check(kRar, rar, 7));
  EXPECT_FALSE(check(kRar, rar, 6));
  Bytes older = rar;
  older[6] = 1;  // the marker of the later archive version
  EXPECT_FALSE(check(kRar, older));
}

// Cabinet

TEST(ArchiveCab, TheHeaderStatesTheSize) {
  const Bytes cab = sample("archive-cab");
  ASSERT_GT(cab.size(), 40u);
  Bytes unsized = cab;
  put32(unsized, 8, 0);
  EXPECT_FALSE(process(kCab, unsized).found);
  EXPECT_FALSE(process(kCab, truncated(cab, 39)).found);
  // The header alone still states the size; the host gets the sectors that are there.
  EXPECT_EQ(process(kCab, truncated(cab, 40)).size, cab.size());
  EXPECT_FALSE(check(kCab, truncated(cab, 3)));
}

}  // namespace
}  // namespace sigprobe::test
