// The reader that processors read candidates through, over a volume in memory: its position
// rules, reads (with and without unreadable sectors, against a sector-by-sector model), searches
// and the hand-over of sectors to a result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>

#include "signatures/SectorScanReader.h"
#include "signatures/SectorScanResult.h"
#include "tests/signatures/ScanVolume.h"

namespace bravik {
namespace {

using test::ScanVolume;

// 256 sectors of 512 bytes, 128 KiB, for most tests.
constexpr std::uint64_t kSectors = 256;

// The reader starts startOffset bytes before the sector, in whole sectors, and never before sector
// 0: 511 bytes keeps sector 100, 32768 bytes is 64 sectors (100 - 64 = 36), and 40 - 64 is clamped
// to 0; size is the rest of the volume, 0 past its end.
TEST(SectorScanReader, StartsTheRequestedBytesBackButNotBeforeSectorZero) {
  ScanVolume volume(test::patternedVolume(kSectors));
  struct Case {
    std::uint64_t sector;
    std::uint32_t startOffset;
    std::uint64_t start;
    std::uint64_t size;
  } cases[] = {
      {100, 0, 100, (kSectors - 100) * 512},
      {100, 511, 100, (kSectors - 100) * 512},  // less than a sector: the same sector
      {100, 32768, 36, (kSectors - 36) * 512},  // a disc image's descriptor, 64 sectors in
      {40, 32768, 0, kSectors * 512},
      {kSectors + 5, 0, kSectors + 5, 0},  // beyond the end: nothing to read
  };
  for (const Case& c : cases) {
    SectorScanReader reader(volume.analyser, c.sector, c.startOffset);
    EXPECT_EQ(reader.startSector(), c.start) << c.sector << "-" << c.startOffset;
    EXPECT_EQ(reader.size(), c.size) << c.sector << "-" << c.startOffset;
  }
}

// A reader from sector 10 has end = 246 * 512 bytes; each case starts at position 3. The result
// says whether the target was accepted as inside, while the position is clamped either way; an
// unknown origin returns false and leaves position 3.
TEST(SectorScanReader, SeekClampsToTheAvailableBytes) {
  ScanVolume volume(test::patternedVolume(kSectors));
  const std::uint64_t end = (kSectors - 10) * 512;
  struct Case {
    const char* what;
    std::int64_t offset;
    sigprobe::SeekOrigin origin;
    std::uint64_t position;
    bool inside;
  } cases[] = {
      {"back past the start", -5, sigprobe::kSeekCurrent, 0, false},
      {"forward from the position", 7, sigprobe::kSeekCurrent, 10, true},
      {"past the end from the position", static_cast<std::int64_t>(end), sigprobe::kSeekCurrent, end, false},
      {"far back", INT64_MIN, sigprobe::kSeekCurrent, 0, false},
      {"far ahead", INT64_MAX, sigprobe::kSeekCurrent, end, false},
      {"a positive offset from the end", 10, sigprobe::kSeekEnd, end, true},
      {"back from the end", -5, sigprobe::kSeekEnd, end - 5, true},
      {"back past the start from the end", -static_cast<std::int64_t>(end) - 1, sigprobe::kSeekEnd, 0, false},
      {"a negative offset from the start", -5, sigprobe::kSeekStart, 0, true},
      {"from the start", 1000, sigprobe::kSeekStart, 1000, true},
      {"past the end from the start", static_cast<std::int64_t>(end) + 1, sigprobe::kSeekStart, end, false},
      {"an unknown origin", 1, static_cast<sigprobe::SeekOrigin>(3), 3, false},
  };
  for (const Case& c : cases) {
    SectorScanReader reader(volume.analyser, 10, 0);
    std::uint64_t position = 0;
    ASSERT_TRUE(reader.seek(3, &position, sigprobe::kSeekStart));
    EXPECT_EQ(reader.seek(c.offset, &position, c.origin), c.inside) << c.what;
    EXPECT_EQ(position, c.position) << c.what;
    EXPECT_EQ(reader.position(), c.position) << c.what;
  }
}

TEST(SectorScanReader, ReadsTheVolumeFromItsStartUpToItsEnd) {
  ScanVolume volume(test::patternedVolume(kSectors));
  const std::vector<std::uint8_t>& bytes = volume.info->bytes;
  SectorScanReader reader(volume.analyser, 10, 0);
  std::vector<std::uint8_t> buffer(4096);
  std::uint32_t got = 0;
  std::uint64_t position = 0;

  // Position 700 after sector 10 reads from byte 10 * 512 + 700 of the volume and ends at 1700.
  ASSERT_TRUE(reader.seek(700, &position, sigprobe::kSeekStart));
  ASSERT_TRUE(reader.read(buffer.data(), 1000, &got));
  EXPECT_EQ(got, 1000u);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 1000, bytes.begin() + 10 * 512 + 700));
  EXPECT_EQ(reader.position(), 1700u);

  // 100 bytes before the end, a 4096-byte read returns 100; a read at the end succeeds with 0
  // bytes, and a null buffer fails.
  ASSERT_TRUE(reader.seek(-100, &position, sigprobe::kSeekEnd));
  ASSERT_TRUE(reader.read(buffer.data(), 4096, &got));
  EXPECT_EQ(got, 100u) << "cut at the end of the volume";
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 100, bytes.end() - 100));
  EXPECT_TRUE(reader.read(buffer.data(), 10, &got)) << "at the end: nothing read, no error";
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(reader.read(nullptr, 10, &got));
}

TEST(SectorScanReader, FindsAPatternWithinTheLimit) {
  auto bytes = test::patternedVolume(kSectors);
  const std::uint8_t pattern[] = {'B', 'R', 'A', 'V', 'I', 'K', '!', '?'};
  // Offsets from the reader's start (sector 2): inside the first piece; across the border of the
  // first piece read from just after it, and late in the volume.
  const std::uint64_t early = 5000, straddling = early + 1 + 0x10000 - 3, late = 120000;
  // The reader starts at sector 2, so offsets are moved by 1024 bytes. straddling starts 3 bytes
  // before early + 1 + 0x10000, so the pattern's 8 bytes cross that offset.
  for (std::uint64_t at : {early, straddling, late})
    std::memcpy(bytes.data() + 1024 + at, pattern, sizeof pattern);
  ScanVolume volume(std::move(bytes));
  struct Case {
    const char* what;
    std::uint64_t from;
    std::uint64_t limit;
    bool found;
    std::uint64_t at;
  } cases[] = {
      {"in the first piece", 0, UINT64_MAX, true, early},
      {"across two pieces", early + 1, UINT64_MAX, true, straddling},
      {"in a later piece", straddling + 1, UINT64_MAX, true, late},
      {"ending at the limit", straddling + 1, late + 8 - (straddling + 1), true, late},
      {"one byte beyond the limit", straddling + 1, late + 7 - (straddling + 1), false, 0},
      {"after the last one", late + 1, UINT64_MAX, false, 0},
  };
  // The limit counts bytes from the search position: late + 8 - from lets the pattern end exactly
  // at the limit, and one byte less cuts off its last byte.
  for (const Case& c : cases) {
    SectorScanReader reader(volume.analyser, 2, 0);
    std::uint64_t position = 0;
    ASSERT_TRUE(reader.seek(static_cast<std::int64_t>(c.from), &position, sigprobe::kSeekStart));
    // found is preset so that a stale value would show; it is checked only when the search
    // succeeds.
    std::uint64_t found = 12345;
    EXPECT_EQ(reader.find(pattern, sizeof pattern, c.limit, &found), c.found) << c.what;
    // A failed search leaves the position where it started.
    EXPECT_EQ(reader.position(), c.found ? c.at : c.from) << c.what;
    if (c.found) {
      EXPECT_EQ(found, c.at) << c.what;
    }
  }
  SectorScanReader reader(volume.analyser, 2, 0);
  std::uint64_t found = 0;
  // A null pattern and a zero length both fail.
  EXPECT_FALSE(reader.find(nullptr, 4, 100, &found));
  EXPECT_FALSE(reader.find(pattern, 0, 100, &found));
}

TEST(SectorScanReader, HandsOverSectorsCutAtTheVolumesEnd) {
  ScanVolume volume(test::patternedVolume(kSectors));
  // From sector 200 of 256 there are 56 sectors; byte 1023 lies in the reader's second sector, and
  // clusterOf gives 1.
  SectorScanReader reader(volume.analyser, 200, 0);  // 56 sectors available
  EXPECT_EQ(reader.clusterOf(1023), 1u);

  SectorScanResult inside(0);
  inside.setSize(1536);
  // Bytes 512 to 2047 are relative sectors 1 to 3, which are volume sectors 201 to 203 as an
  // inclusive range; nothing is cut, so the set size stays.
  EXPECT_TRUE(reader.copyTo(&inside, 512, 2047));
  EXPECT_EQ(inside.sectors().ranges(), (std::vector<SectorRange>{{201, 203}}));
  EXPECT_EQ(inside.size(), 1536u) << "a cut-free hand-over leaves the size";

  SectorScanResult beyond(0);
  beyond.setSize(1'000'000);
  // The range runs past the end, so it is cut to sectors 202 to 255, and the result's size shrinks
  // to those 54 sectors.
  EXPECT_TRUE(reader.copyTo(&beyond, 1024, 999'999));
  EXPECT_EQ(beyond.sectors().ranges(), (std::vector<SectorRange>{{202, 255}}));
  EXPECT_EQ(beyond.size(), 54u * 512);

  SectorScanResult none(0);
  EXPECT_FALSE(reader.copyTo(&none, 56 * 512, 60 * 512)) << "starts past the end";
  EXPECT_FALSE(reader.copyTo(&none, 2048, 1024)) << "ends before it starts";
  EXPECT_TRUE(none.sectors().empty());
}

// What reading sector by sector gives: the bytes up to the first unreadable sector.
struct ModelRead {
  bool ok;
  std::vector<std::uint8_t> bytes;
};
ModelRead modelRead(const std::vector<std::uint8_t>& volume, const std::set<std::uint64_t>& bad,
                    std::uint64_t start, std::uint64_t position, std::uint32_t count) {
  // end is the number of bytes available from the start sector.
  const std::uint64_t end = volume.size() - start * 512;
  ModelRead out{true, {}};
  for (std::uint64_t p = position; p < std::min<std::uint64_t>(end, position + count); ++p) {
    // Hitting a bad sector fails the read only when no byte came before it; a partial read still
    // counts as ok.
    if (bad.count(start + p / 512)) {
      out.ok = !out.bytes.empty();
      break;
    }
    out.bytes.push_back(volume[start * 512 + p]);
  }
  return out;
}

// 400 seeded random reads on a volume with bad sectors are compared byte for byte with the model;
// the second part checks that a clean sequential pass uses few reads of the source.
TEST(SectorScanReader, ReadsAheadWithTheAnswersOfSingleSectorReads) {
  ScanVolume volume(test::patternedVolume(4096));  // 2 MiB
  volume.info->badSectors = {300, 301, 1500, 4000};
  const std::uint64_t start = 7;
  SectorScanReader reader(volume.analyser, start, 0);
  // A fixed seed makes a failing sequence repeat.
  std::mt19937 random(5);
  std::vector<std::uint8_t> buffer(70000);
  for (int i = 0; i < 400; ++i) {
    // Mostly onward from where the last read stopped, as processors read; now and then a jump.
    std::uint64_t position = reader.position();
    if (random() % 4 == 0 || position >= reader.size()) position = random() % reader.size();
    // Adding 512 may go past the reader's size; seek clamps it, and placed receives the clamped
    // position the model uses.
    if (random() % 3 == 0) position += 512;  // past an unreadable sector
    std::uint64_t placed = 0;
    reader.seek(static_cast<std::int64_t>(position), &placed, sigprobe::kSeekStart);
    const auto count = static_cast<std::uint32_t>(random() % buffer.size());
    std::uint32_t got = 0;
    const bool ok = reader.read(buffer.data(), count, &got);
    const ModelRead expected = modelRead(volume.info->bytes, volume.info->badSectors, start, placed, count);
    ASSERT_EQ(ok, expected.ok) << "read " << count << " at " << placed;
    ASSERT_EQ(got, expected.bytes.size()) << "read " << count << " at " << placed;
    ASSERT_TRUE(std::equal(expected.bytes.begin(), expected.bytes.end(), buffer.begin()));
    // A read that is short for any reason other than the end of the volume must leave an error.
    if (got < std::min<std::uint64_t>(count, reader.size() - placed)) {
      EXPECT_NE(reader.lastError(), rc::Ok);
    }
  }

  // One sequential pass over the whole volume costs a few large reads, not one per sector.
  ScanVolume clean(test::patternedVolume(4096));
  SectorScanReader sequential(clean.analyser, 0, 0);
  std::uint32_t got = 0;
  while (sequential.read(buffer.data(), 4096, &got) && got > 0) {}
  EXPECT_EQ(sequential.position(), 4096u * 512);
  // source->reads counts reads of the underlying data: the 2 MiB volume must take at most 8 of
  // them.
  EXPECT_LE(clean.source->reads, 8);
}

}  // namespace
}  // namespace bravik
