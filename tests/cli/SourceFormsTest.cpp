// Sources named the way a new user names them: a whole-disk image given as a plain path, a
// partition of it as PATH@P, a file whose own name ends in "@digits"; and the report of a run
// printed on standard error each line once.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/DiskNamespace.h"
#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// The bundled sample: a whole disk written by Windows with one NTFS partition.
std::filesystem::path unpackSample(const TempDir& dir) {
  const auto image = dir / "sample.raw";
  if (!gunzipTo(samplesDir() / "windows-ntfs" / "ntfs-lastaccess.raw.gz", image)) return {};
  return image;
}

std::vector<std::string> entryPaths(const std::string& json) {
  std::vector<std::string> paths;
  const auto listing = nlohmann::json::parse(json);
  for (const auto& entry : listing["entries"]) paths.push_back(entry["path"]);
  return paths;
}

// What an analysis lists, without the times (folders the analysis makes get the current time).
std::vector<std::string> entriesWithoutTimes(const std::string& json) {
  std::vector<std::string> entries;
  const auto listing = nlohmann::json::parse(json);
  for (auto entry : listing["entries"]) {
    entry.erase("created");
    entry.erase("modified");
    entries.push_back(entry.dump());
  }
  return entries;
}

bool lists(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The disk number an image attached with --attach-disk gets: the first after the machine's own.
std::string attachedDisk() { return "disk:" + std::to_string(platform::machineDisks().size()); }

TEST(CliSourceForms, WholeDiskSampleIsAnalysedByItsPath) {
  TempDir dir;
  const auto image = unpackSample(dir);
  ASSERT_FALSE(image.empty());
  const ProcessResult plain = runCli({"analyse", image.string(), "--json", "--no-deep"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const auto paths = entryPaths(plain.out);
  EXPECT_TRUE(lists(paths, "./test/1.txt")) << plain.out;

  // The same as its first partition named through the attached disk.
  const ProcessResult named =
      runCli({"--attach-disk", image.string(), "analyse", attachedDisk() + ":0", "--json", "--no-deep"});
  ASSERT_EQ(named.exitCode, 0) << named.err;
  EXPECT_EQ(entriesWithoutTimes(named.out), entriesWithoutTimes(plain.out));

  const ProcessResult cat = runCli({"cat", image.string(), "./test/1.txt"});
  EXPECT_EQ(cat.exitCode, 0) << cat.err;
}

TEST(CliSourceForms, DiskWithSeveralPartitionsListsThemAndSaysHowToNameOne) {
  TempDir dir;
  const auto image = unpackFixture("mbr-primaries", dir);
  ASSERT_FALSE(image.empty());
  for (const char* command : {"analyse", "recover"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, image.string()};
    if (std::string(command) == "recover") args.insert(args.end(), {"--out", (dir / "out").string()});
    const ProcessResult run = runCli(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    // The listing of `tables`, then the hint.
    const ProcessResult tables = runCli({"tables", image.string()});
    ASSERT_EQ(tables.exitCode, 0) << tables.err;
    EXPECT_NE(run.err.find(tables.out), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("name one as " + image.string() + "@P"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
  }
}

TEST(CliSourceForms, PathAtPartitionNumbersAsTablesDoes) {
  TempDir dir;
  const auto image = unpackFixture("mbr-primaries", dir);
  ASSERT_FALSE(image.empty());
  const ProcessResult tables = runCli({"tables", image.string(), "--json"});
  ASSERT_EQ(tables.exitCode, 0) << tables.err;
  const std::size_t count = nlohmann::json::parse(tables.out)["partitions"].size();
  ASSERT_GE(count, 3u);
  for (std::size_t p = 0; p < count; ++p) {
    SCOPED_TRACE(p);
    const std::string byPath = image.string() + "@" + std::to_string(p);
    const std::string byDisk = attachedDisk() + ":" + std::to_string(p);
    const ProcessResult analysed = runCli({"analyse", byPath, "--json", "--no-deep"});
    ASSERT_EQ(analysed.exitCode, 0) << analysed.err;
    const ProcessResult reference =
        runCli({"--attach-disk", image.string(), "analyse", byDisk, "--json", "--no-deep"});
    EXPECT_EQ(entriesWithoutTimes(analysed.out), entriesWithoutTimes(reference.out));
    const ProcessResult sectors = runCli({"sectors", byPath, "0", "1"});
    ASSERT_EQ(sectors.exitCode, 0) << sectors.err;
    EXPECT_EQ(sectors.out, runCli({"--attach-disk", image.string(), "sectors", byDisk, "0", "1"}).out);
    EXPECT_NE(sectors.out, runCli({"sectors", image.string(), "0", "1"}).out) << "the disk's sector 0";
  }
}

TEST(CliSourceForms, AnExistingFileNamedLikeAPartitionIsThatFile) {
  TempDir dir;
  const auto disk = unpackFixture("mbr-primaries", dir);
  const auto volume = unpackFixture("fat12-files", dir);
  ASSERT_FALSE(disk.empty());
  ASSERT_FALSE(volume.empty());
  // "mbr-primaries@1" would be partition 1 of the disk beside it, were it not a file itself.
  const auto named = disk.string() + "@1";
  std::filesystem::rename(volume, named);
  const ProcessResult run = runCli({"analyse", named, "--json", "--no-deep"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto paths = entryPaths(run.out);
  EXPECT_TRUE(std::any_of(paths.begin(), paths.end(),
                          [](const std::string& p) { return p.find("/Docs/Sub") != std::string::npos; }))
      << "not the fat12-files volume:\n" << run.out;
}

TEST(CliSourceForms, BadPartitionNumbersAreClearErrors) {
  TempDir dir;
  const auto image = unpackFixture("mbr-primaries", dir);
  ASSERT_FALSE(image.empty());
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } const cases[] = {
      {{"analyse", image.string() + "@9"}, 1, image.string() + " has no partition 9"},
      {{"sectors", image.string() + "@4", "0", "1"}, 1, image.string() + " has no partition 4"},
      {{"analyse", (dir / "missing.img").string() + "@0"}, 1, "cannot open " + (dir / "missing.img").string()},
      {{"tables", image.string() + "@1"}, 2, "is not a disk"},
      {{"analyse", "disk:x:1"}, 2, "does not name a source"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    const ProcessResult run = runCli(c.args);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The plain analysis of the sample and the deep analysis that follows it both end with
// "Analysis finished." and both miss the signature library (there is none in this build).
// The program without its signature library is tested in CarveTest.cpp.
TEST(CliReport, EachLineIsPrintedOnce) {
  TempDir dir;
  const auto image = unpackSample(dir);
  ASSERT_FALSE(image.empty());
  const ProcessResult run = runCli({"analyse", image.string(), "--deep"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto lines = linesOf(run.err);
  std::multiset<std::string> seen(lines.begin(), lines.end());
  for (const std::string& line : lines) EXPECT_EQ(seen.count(line), 1u) << line << "\n" << run.err;
  EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
}

TEST(CliCommands, UnknownAndMissingCommandsAreUsageErrors) {
  for (const auto& args : {std::vector<std::string>{"no-such-command", "x"},
                           std::vector<std::string>{"--fs-flags", "0x1F", "no-such-command"}}) {
    const ProcessResult unknown = runCli(args);
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no-such-command is not a command"), std::string::npos) << unknown.err;
    EXPECT_TRUE(unknown.out.empty()) << unknown.out;
  }
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"--fs-flags", "0x1F"}}) {
    const ProcessResult missing = runCli(args);
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no command was given"), std::string::npos) << missing.err;
    EXPECT_TRUE(missing.out.empty()) << missing.out;
  }
}

}  // namespace
}  // namespace bravik::test
