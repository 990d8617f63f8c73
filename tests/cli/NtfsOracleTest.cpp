// Compares what bravik-cli lists and reads on NTFS volumes with what The Sleuth Kit's fls and icat
// list and read on the same volumes: the fixture volumes and the sample disks written by Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "services/OperationReport.h"
#include "services/ResourceLibrary.h"
#include "services/TextIds.h"
#include "platform/DiskNamespace.h"
#include "tests/cli/CliProcess.h"
#include "tests/cli/NtfsKnownFaults.h"
#include "tests/cli/NtfsListing.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

bool haveTsk() { return onPath("fls") && onPath("icat") && onPath("istat"); }

// An analysis reports no errors, whatever else it says.
void expectNoErrorLines(const Analysis& analysis) {
  ASSERT_TRUE(resources().load());
  const std::string errorPrefix = resourceText(TextId::ErrorPrefix);
  ASSERT_FALSE(errorPrefix.empty());
  for (const auto& line : analysis.report) EXPECT_NE(line.rfind(errorPrefix, 0), 0u) << line;
}

// Lists a volume with fls and compares, after taking out what the two designs list differently
// (see NtfsListing.cpp), with the analysis.
void expectListsWhatFlsLists(const Analysis& analysis, const std::vector<std::string>& flsArgs) {
  const ProcessResult fls = runProcess(flsArgs);
  ASSERT_EQ(fls.exitCode, 0) << fls.err;
  const auto ours = comparable(analysis).listed;
  const auto theirs = comparable(parseFls(fls.out), ours);
  ASSERT_FALSE(theirs.empty()) << fls.out;
  EXPECT_EQ(ours, theirs) << describeDifference(ours, "bravik-cli", theirs, "fls");
}

struct FixtureCase {
  const char* image;
  // Contents are compared for every stride-th file of fls's listing (a cat runs a whole analysis).
  std::size_t stride;
};

void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.image; }

const FixtureCase kFixtures[] = {{"ntfs-files", 1}, {"ntfs-thousands", 41}};

class NtfsFixtureOracle : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(NtfsFixtureOracle, ListsWhatFlsLists) {
  if (!haveTsk()) GTEST_SKIP() << "fls (sleuthkit) is not installed";
  TempDir dir;
  const auto image = unpackFixture(GetParam().image, dir);
  ASSERT_FALSE(image.empty());
  const auto analysis = analyse(image.string());
  ASSERT_TRUE(analysis.has_value());
  expectNoErrorLines(*analysis);
  expectListsWhatFlsLists(*analysis, {"fls", "-r", "-p", image.string()});
}

// Live files and named streams, and deleted files whose clusters no other file has taken, read
// as icat reads them: resident, fragmented, sparse and compressed data, data behind attribute
// lists. Metafiles are left out.
TEST_P(NtfsFixtureOracle, ReadsFilesAsIcatReadsThem) {
  if (!haveTsk()) GTEST_SKIP() << "icat (sleuthkit) is not installed";
  TempDir dir;
  const auto image = unpackFixture(GetParam().image, dir);
  ASSERT_FALSE(image.empty());
  const auto analysis = analyse(image.string());
  ASSERT_TRUE(analysis.has_value());
  const auto listing = comparable(*analysis);
  const ProcessResult fls = runProcess({"fls", "-r", "-p", image.string()});
  ASSERT_EQ(fls.exitCode, 0) << fls.err;
  const auto tskEntries = parseFls(fls.out);
  // What fls lists and the analysis leaves out by design (other names of one record, stale
  // names) is not read; the listing test compares the rest.
  const auto comparableTsk = comparable(tskEntries, listing.listed);

  std::size_t compared = 0, index = 0;
  for (const auto& entry : tskEntries) {
    const bool metafile = entry.path.front() == '$' && entry.path.rfind("$OrphanFiles/", 0) != 0;
    if (entry.folder || metafile || entry.address.find('-') == std::string::npos) continue;
    if (index++ % GetParam().stride != 0) continue;
    std::string path = entry.path, stream;
    if (entry.isStream()) {
      stream = path.substr(path.rfind(':') + 1);
      path.erase(path.rfind(':'));
    }
    SCOPED_TRACE(entry.path + " (" + entry.address + ")");
    if (!comparableTsk.count({path, entry.deleted})) continue;
    if (entry.deleted && !clustersFree(image, entry.address)) continue;
    const auto listed = listing.listingPath.find(path);
    if (listed == listing.listingPath.end()) {
      ADD_FAILURE() << "not listed";
      continue;
    }
    // cat takes the first file listed under a path, a live one before a deleted one: a path
    // listed more than once names no single file.
    const auto uses = [&](bool deleted) {
      const auto found = listing.uses.find({path, deleted});
      return found == listing.uses.end() ? 0 : found->second;
    };
    if (uses(entry.deleted) > 1 || (entry.deleted && uses(false) > 0)) continue;
    const ProcessResult icat = runProcess({"icat", image.string(), entry.address});
    EXPECT_EQ(icat.exitCode, 0) << icat.err;
    std::vector<std::string> args = {"cat", image.string(), listed->second};
    if (!stream.empty()) args.insert(args.end(), {"--stream", stream});
    const ProcessResult cat = runCli(args);
    expectSameContent(GetParam().image, entry.path, cat.exitCode == 0 && cat.out == icat.out,
                      "cat: exit status " + std::to_string(cat.exitCode) + ", " +
                          std::to_string(cat.out.size()) + " bytes; icat: " +
                          std::to_string(icat.out.size()) + " bytes; " + cat.err);
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsFixtureOracle, ::testing::ValuesIn(kFixtures),
                         [](const auto& instance) {
                           std::string name = instance.param.image;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

class NtfsSampleOracle : public ::testing::TestWithParam<std::string> {};

// Disks written by Windows, one NTFS volume at sector 128 each, analysed as the first partition
// of the disk image attached after the machine's own disks.
TEST_P(NtfsSampleOracle, AnalysesWithoutErrorsAndListsWhatFlsLists) {
  TempDir dir;
  const auto image = dir / "disk.raw";
  ASSERT_TRUE(gunzipTo(samplesDir() / "windows-ntfs" / GetParam(), image));
  const std::string source = "disk:" + std::to_string(platform::machineDisks().size()) + ":0";
  const auto analysis = analyse(source, image.string());
  ASSERT_TRUE(analysis.has_value());
  expectNoErrorLines(*analysis);
  if (!haveTsk()) GTEST_SKIP() << "fls (sleuthkit) is not installed";
  const ProcessResult fsstat = runProcess({"fsstat", "-o", "128", image.string()});
  if (fsstat.exitCode != 0) {
    // The Sleuth Kit reads no volume with clusters above 64 KiB (ntfs-2m has clusters of 2 MiB).
    GTEST_SKIP() << "fls cannot read this volume: " << fsstat.err;
  }
  expectListsWhatFlsLists(*analysis, {"fls", "-r", "-p", "-o", "128", image.string()});
}

INSTANTIATE_TEST_SUITE_P(Samples, NtfsSampleOracle, ::testing::ValuesIn(sampleDisks()),
                         [](const auto& instance) {
                           std::string name = instance.param.substr(0, instance.param.find('.'));
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace bravik::test
