// Compares the partitions bravik-cli lists on the fixture disks with DOS tables against the
// table entries that The Sleuth Kit's mmls reads from the same disks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "tests/cli/CliProcess.h"
#include "tests/cli/TablesListing.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

using Extent = std::pair<std::uint64_t, std::uint64_t>;  // start, length in sectors

// DOS entry types whose volumes the table walk examines; mmls also lists every other entry.
const std::set<unsigned> kExaminedTypes = {0x01, 0x04, 0x06, 0x07, 0x0B, 0x0C, 0x0E, 0x11,
                                           0x14, 0x16, 0x1B, 0x1C, 0x1E, 0x87, 0xAF};

// Rows of `mmls -a` look like
//   002:  000:000   0000000064   0000002111   0000002048   DOS FAT12 (0x01)
std::set<Extent> examinedEntries(const std::string& mmlsOutput) {
  std::set<Extent> entries;
  std::istringstream lines(mmlsOutput);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string row, slot, type;
    std::uint64_t start = 0, end = 0, length = 0;
    if (!(words >> row >> slot >> start >> end >> length)) continue;
    for (std::string word; words >> word;) type = word;
    if (slot.find(':') == std::string::npos || type.size() != 6 || type.rfind("(0x", 0) != 0) {
      continue;
    }
    if (kExaminedTypes.count(std::stoul(type.substr(3, 2), nullptr, 16))) {
      entries.insert({start, length});
    }
  }
  return entries;
}

struct OracleCase {
  const char* image;
  // Partitions (by start) that we list shorter than their table entry, by how many sectors.
  std::map<std::uint64_t, std::uint64_t> shorterThanEntry;
  const char* why;
};

void PrintTo(const OracleCase& c, std::ostream* out) { *out << c.image; }

const char* const kNtfsBackup =
    "an NTFS boot sector counts one sector less than its entry: the last sector holds the "
    "backup boot sector";

const OracleCase kOracleCases[] = {
    {"mbr-primaries", {{75840, 1}}, kNtfsBackup},
    {"ebr-chain", {}, ""},
    {"ebr-loop", {}, ""},
    {"fat16-overlong",
     {{64, 2048}},
     "the FAT16 volume and its entry claim 8192 sectors, but the disk ends 6144 sectors into "
     "it: we list the clipped count, mmls the entry's"},
    {"fat12-in-ntfs-entry", {}, "the Linux entry holding FAT12 is not examined"},
    {"ntfs-twice", {{64, 1}}, kNtfsBackup},
    {"hfs-in-mbr",
     {{64, 2}},
     "an HFS volume header counts to its last allocation block; the entry also covers the "
     "alternate header and the spare sector after it"},
};

class DosTablesOracle : public ::testing::TestWithParam<OracleCase> {};

TEST_P(DosTablesOracle, ListsTheEntriesMmlsReads) {
  if (!onPath("mmls")) GTEST_SKIP() << "mmls (sleuthkit) is not installed";
  const OracleCase& c = GetParam();
  SCOPED_TRACE(c.why);
  TempDir dir;
  const auto image = unpackFixture(c.image, dir);
  ASSERT_FALSE(image.empty()) << "cannot unpack " << c.image;
  const ProcessResult mmls = runProcess({"mmls", "-a", "-t", "dos", image.string()});
  ASSERT_EQ(mmls.exitCode, 0) << mmls.err;
  const std::set<Extent> entries = examinedEntries(mmls.out);
  ASSERT_FALSE(entries.empty()) << "no examined entries in:\n" << mmls.out;

  // Every file-system family: the entry types above, without raw partitions.
  const auto listing = listTables(image, "0x1F");
  ASSERT_TRUE(listing.has_value());
  std::set<Extent> listed;
  for (const auto& p : *listing) {
    const auto shorter = c.shorterThanEntry.find(p.start);
    listed.insert({p.start, p.count + (shorter == c.shorterThanEntry.end() ? 0 : shorter->second)});
  }
  EXPECT_EQ(listed, entries) << "mmls:\n" << mmls.out;
}

INSTANTIATE_TEST_SUITE_P(Images, DosTablesOracle, ::testing::ValuesIn(kOracleCases),
                         [](const auto& instance) {
                           std::string name = instance.param.image;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace bravik::test
