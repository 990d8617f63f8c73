// Sessions through bravik-cli: `analyse SOURCE --save-session F` and then `--session F` give the
// same listing (paths, sizes, deleted marks, chances, times) and the same recovered files as
// analysing again; the deep analysis goes on from a session without finding anything twice; a
// damaged, foreign or unreadable session file and a missing volume end with their message and
// status, never a crash.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

namespace fs = std::filesystem;

// The entries of an `analyse --json` run, each as its JSON text with every field (a session
// keeps the model's ids too). Folders made by the analysis itself (the root of a FAT volume, the
// pseudo-folders) and files found by content carry the time of the analysis: `analysisTimes`
// false leaves their times out, for comparing separate analyses.
std::vector<std::string> entriesOf(const ProcessResult& run, bool analysisTimes = true) {
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  std::vector<std::string> entries;
  if (!listing.is_object()) return entries;
  for (nlohmann::json e : listing["entries"]) {
    const bool foundByType = e["path"].get<std::string>().rfind("Files Found by Type/", 0) == 0;
    if (!analysisTimes && (e["type"] == "folder" || foundByType)) {
      e.erase("created");
      e.erase("modified");
    }
    entries.push_back(e.dump());
  }
  return entries;
}

// Every file below `root`, by its path from there, with its bytes.
std::map<std::string, std::vector<std::uint8_t>> filesUnder(const fs::path& root) {
  std::map<std::string, std::vector<std::uint8_t>> files;
  if (!fs::exists(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
  return files;
}

class SessionRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(SessionRoundTrip, LoadedSessionListsAndRecoversAsTheAnalysis) {
  TempDir dir;
  const fs::path image = unpackFixture(GetParam(), dir);
  const std::string session = (dir / "volume.qst").string();
  // As recover analyses: the deep analysis follows when few folders were found.
  const ProcessResult analysed = runCli({"analyse", image.string(), "--json", "--save-session", session});
  ASSERT_EQ(analysed.exitCode, 0) << analysed.err;
  ASSERT_TRUE(fs::exists(session));
  const ProcessResult loaded = runCli({"--session", session, "analyse", "--json"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  const std::vector<std::string> expected = entriesOf(analysed);
  ASSERT_GT(expected.size(), 2u);
  EXPECT_EQ(entriesOf(loaded), expected);
  // The option may follow the command too.
  EXPECT_EQ(entriesOf(runCli({"analyse", "--session", session, "--json"})), expected);

  const ProcessResult fromVolume =
      runCli({"recover", image.string(), "--out", (dir / "a").string(), "--all"});
  const ProcessResult fromSession =
      runCli({"--session", session, "recover", "--out", (dir / "b").string(), "--all"});
  EXPECT_EQ(fromSession.exitCode, fromVolume.exitCode) << fromSession.err;
  const auto files = filesUnder(dir / "a");
  EXPECT_FALSE(files.empty());
  EXPECT_EQ(filesUnder(dir / "b"), files);
}

INSTANTIATE_TEST_SUITE_P(Volumes, SessionRoundTrip,
                         ::testing::Values("fat12-files", "fat16-files", "fat32-files", "ntfs-files",
                                           "ntfs-thousands"),
                         [](const auto& p) {
                           std::string name = p.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// cat and recover of single paths from a session, and the session form of their arguments.
TEST(SessionCli, CatAndRecoverTakePathsFromTheSession) {
  TempDir dir;
  const fs::path image = unpackFixture("ntfs-files", dir);
  const std::string session = (dir / "ntfs.qst").string();
  ASSERT_EQ(runCli({"analyse", image.string(), "--no-deep", "--save-session", session}).exitCode, 0);
  const ProcessResult direct = runCli({"cat", image.string(), "./readme.txt"});
  const ProcessResult loaded = runCli({"--session", session, "cat", "./readme.txt"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_FALSE(loaded.out.empty());
  EXPECT_EQ(loaded.out, direct.out);
  EXPECT_EQ(runCli({"--session", session, "cat", image.string(), "./readme.txt"}).exitCode, 2);
  EXPECT_EQ(runCli({"--session", session, "cat", "./no-such-file"}).exitCode, 1);

  ASSERT_EQ(runCli({"--session", session, "recover", "./Trash", "--out", (dir / "t").string()}).exitCode, 0);
  EXPECT_EQ(filesUnder(dir / "t"), [&] {
    runCli({"recover", image.string(), "./Trash", "--out", (dir / "u").string()});
    return filesUnder(dir / "u");
  }());
  EXPECT_FALSE(filesUnder(dir / "t").empty());
  EXPECT_EQ(runCli({"analyse", image.string(), "--session", session}).exitCode, 2);
  EXPECT_EQ(runCli({"analyse"}).exitCode, 2);
}

// A session saved before the deep analysis goes on with it and lists what analysing with --deep
// lists; one saved after it finds nothing a second time.
TEST(SessionCli, DeepAnalysisContinuesFromTheSession) {
  for (const char* fixture : {"carve-fat", "carve-ntfs"}) {
    SCOPED_TRACE(fixture);
    TempDir dir;
    const fs::path image = unpackFixture(fixture, dir);
    const std::string plain = (dir / "plain.qst").string();
    const std::string deep = (dir / "deep.qst").string();
    ASSERT_EQ(runCli({"analyse", image.string(), "--no-deep", "--save-session", plain}).exitCode, 0);
    const ProcessResult direct = runCli({"analyse", image.string(), "--deep", "--json"});
    ASSERT_EQ(direct.exitCode, 0) << direct.err;
    const ProcessResult continued =
        runCli({"--session", plain, "analyse", "--deep", "--json", "--save-session", deep});
    ASSERT_EQ(continued.exitCode, 0) << continued.err;
    const std::vector<std::string> expected = entriesOf(direct, false);
    EXPECT_NE(direct.out.find("Files Found by Type"), std::string::npos);
    EXPECT_EQ(entriesOf(continued, false), expected);
    const ProcessResult again = runCli({"--session", deep, "analyse", "--deep", "--json"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(entriesOf(again), entriesOf(continued));
    EXPECT_EQ(entriesOf(runCli({"--session", deep, "analyse", "--json"})), entriesOf(continued));
  }
}

// A raw area is a partition of its disk: the session finds it through the disk, which must be
// attached again under the same number.
TEST(SessionCli, RawAreaSessionFindsItsDisk) {
  TempDir dir;
  const fs::path image = unpackFixture("carve-raw", dir);
  const std::string session = (dir / "raw.qst").string();
  const ProcessResult analysed =
      runCli({"analyse", image.string(), "--as-raw", "--json", "--save-session", session});
  ASSERT_EQ(analysed.exitCode, 0) << analysed.err;
  const ProcessResult loaded =
      runCli({"--attach-disk", image.string(), "--session", session, "analyse", "--json"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(entriesOf(loaded), entriesOf(analysed));
  // Without the disk the session's volume is missing: a failure, told, no crash.
  const ProcessResult missing = runCli({"--session", session, "analyse"});
  EXPECT_EQ(missing.signal, 0);
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("not available"), std::string::npos) << missing.err;
}

TEST(SessionCli, DamagedForeignAndMissingSessionsEndWithTheirMessage) {
  TempDir dir;
  const fs::path image = unpackFixture("fat12-files", dir);
  const fs::path session = dir / "fat.qst";
  ASSERT_EQ(runCli({"analyse", image.string(), "--no-deep", "--save-session", session.string()}).exitCode, 0);
  const std::vector<std::uint8_t> bytes = readFile(session);
  ASSERT_GT(bytes.size(), 64u);

  const std::string notASession = "The file is not a session file, or it is damaged.";
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged{
      {"empty", {}},
      {"foreign", {'P', 'K', 3, 4, 20, 0, 0, 0}},
      {"cut in the descriptor", {bytes.begin(), bytes.begin() + 12}},
      {"cut in the folders", {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2)}},
      {"cut in the state", {bytes.begin(), bytes.end() - 3}},
  };
  for (const auto& [what, content] : damaged) {
    const fs::path path = dir / "damaged.qst";
    writeFile(path, content);
    const ProcessResult run = runCli({"--session", path.string(), "analyse"});
    EXPECT_EQ(run.signal, 0) << what;
    EXPECT_EQ(run.exitCode, 2) << what << ": " << run.err;
    EXPECT_NE(run.err.find(notASession), std::string::npos) << what << ": " << run.err;
  }
  // A session that cannot be written: a failure.
  const ProcessResult unwritable = runCli({"analyse", image.string(), "--no-deep", "--save-session",
                                           (dir / "no-such-folder" / "s.qst").string()});
  EXPECT_EQ(unwritable.exitCode, 1);
  EXPECT_NE(unwritable.err.find("cannot save the session"), std::string::npos) << unwritable.err;
  const ProcessResult absent = runCli({"--session", (dir / "none.qst").string(), "analyse"});
  EXPECT_EQ(absent.exitCode, 1) << absent.err;
  // The image the session names is gone.
  fs::remove(image);
  const ProcessResult gone = runCli({"--session", session.string(), "analyse"});
  EXPECT_EQ(gone.exitCode, 1) << gone.err;
  EXPECT_NE(gone.err.find("0x85670E04"), std::string::npos) << gone.err;
}

}  // namespace
}  // namespace bravik::test
