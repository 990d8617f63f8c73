// The FAT fixture volumes through bravik-cli: `analyse --json` lists what the analyser lists,
// and `cat` gives the content that was written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "tests/cli/CliProcess.h"
#include "tests/fs/fat/FatTestSupport.h"

namespace bravik::test {
namespace {

class FatCli : public ::testing::TestWithParam<const char*> {};

TEST_P(FatCli, ListingAndContentThroughTheCommandLine) {
  TempDir dir;
  const auto image = unpackFixture(GetParam(), dir);
  const ProcessResult run = runCli({"analyse", image.string(), "--json"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(listing.is_object()) << run.out;

  // The same files, with the same deleted marks, as the analyser gives the core.
  std::set<std::pair<std::string, bool>> cli, core;
  for (const auto& e : listing["entries"]) {
    const std::string path = e["path"];
    if (e["type"] == "file" && path.rfind("./", 0) == 0) cli.insert({path.substr(2), e["deleted"]});
  }
  AnalysedVolume volume(image);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  for (const auto& [path, entry] : volume.listing())
    if (!entry.folder && path.rfind("$$folder_", 0) != 0) core.insert({path, entry.deleted});
  EXPECT_EQ(cli, core);

  for (const ManifestEntry& m : readManifest(GetParam())) {
    if (m.state != "live" || m.path.find('/') == std::string::npos) continue;
    const ProcessResult cat = runCli({"cat", image.string(), "./" + m.path});
    EXPECT_EQ(cat.exitCode, 0) << m.path << ": " << cat.err;
    EXPECT_EQ(md5Hex(cat.out), m.md5) << m.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatCli, ::testing::Values("fat12-files", "fat32-files"),
                         [](const auto& p) { return std::string(p.param).substr(0, 5); });

}  // namespace
}  // namespace bravik::test
