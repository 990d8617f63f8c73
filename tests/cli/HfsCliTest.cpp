// The HFS fixture volumes through bravik-cli: `analyse --json` against The Sleuth Kit's `fls -r
// -p` (HFS+ and HFSX) and hfsutils' `hls -R` (classic HFS, which The Sleuth Kit does not read),
// `cat` against `icat` and `hcopy`, `recover` against the manifests, and an HFS+ partition of an
// Apple partition map. The oracle parts are skipped where the tools are not installed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <map>
#include <set>
#include <sstream>

#include "fs/hfs/MacRoman.h"
#include "tests/cli/CliProcess.h"
#include "tests/fs/fat/FatTestSupport.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

struct Listed {
  bool folder = false;
  bool deleted = false;
};

// The entries `analyse --json` lists below the volume's root folder "./NAME/", by the path below
// it.
std::map<std::string, Listed> analyse(const std::string& source) {
  std::map<std::string, Listed> out;
  const ProcessResult run = runCli({"analyse", source, "--json", "--no-deep"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  if (listing.is_discarded()) return out;
  for (const auto& e : listing["entries"]) {
    const std::string path = e["path"];
    if (path.rfind("./", 0) != 0) continue;
    const std::size_t slash = path.find('/', 2);
    if (slash == std::string::npos || slash + 1 >= path.size()) continue;
    std::string below = path.substr(slash + 1);
    if (!below.empty() && below.back() == '/') below.pop_back();
    out[below] = {e["type"] == "folder", e["deleted"].get<bool>()};
  }
  return out;
}

std::string volumeName(const std::string& source) {
  const ProcessResult run = runCli({"analyse", source, "--json", "--no-deep"});
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  for (const auto& e : listing["entries"]) {
    const std::string path = e["path"];
    if (path.rfind("./", 0) == 0 && path.size() > 2 && e["type"] == "folder") {
      std::string name = path.substr(2);
      return name.substr(0, name.find('/'));
    }
  }
  return {};
}

// What the two designs list differently, on HFS+:
// - fls lists the special files ($ExtentsFile, $CatalogFile, $BadBlockFile, $AllocationFile,
//   and $OrphanFiles); we list the catalog's folders and files only.
// - fls paths start below the root folder; ours start at "." and the root folder's own name
//   (the volume name), which analyse() takes off.
// - We list the stale records of free catalog nodes as deleted entries; fls follows the tree.
class HfsPlusOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(HfsPlusOracle, ListingAndContentMatchTheSleuthKit) {
  if (!onPath("fls") || !onPath("icat")) GTEST_SKIP() << "The Sleuth Kit is not installed";
  TempDir dir;
  const auto image = unpackFixture(GetParam(), dir).string();
  std::set<std::string> ours, theirs;
  for (const auto& [path, e] : analyse(image))
    if (!e.deleted) ours.insert(path);
  const ProcessResult fls = runProcess({"fls", "-r", "-p", image});
  std::istringstream lines(fls.out);
  std::string line;
  int compared = 0;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string path = line.substr(tab + 1);
    if (path.rfind("$", 0) == 0) continue;
    theirs.insert(path);
    if (line[0] != 'r') continue;
    SCOPED_TRACE(path);
    const std::string inode = line.substr(4, line.find(':') - 4);
    const ProcessResult icat = runProcess({"icat", image, inode});
    const ProcessResult cat = runCli({"cat", image, "./BRAVIK-HFSP/" + path});
    EXPECT_EQ(cat.exitCode, 0) << cat.err;
    EXPECT_EQ(md5Hex(cat.out), md5Hex(icat.out));
    ++compared;
  }
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(compared, 7);
}

INSTANTIATE_TEST_SUITE_P(Volumes, HfsPlusOracle, ::testing::Values("hfsplus-files", "hfsx-files"),
                         [](const auto& p) { return std::string(p.param).substr(0, std::string(p.param).find('-')); });

TEST(HfsClassicOracle, ListingAndContentMatchHfsutils) {
  if (!onPath("hmount") || !onPath("hls") || !onPath("hcopy")) GTEST_SKIP() << "hfsutils are not installed";
  TempDir dir;
  const auto image = unpackFixture("hfs-files", dir).string();
  const std::string home = "HOME=" + dir.path().string();
  ASSERT_EQ(runProcess({"env", home, "hmount", image}).exitCode, 0);
  const ProcessResult hls = runProcess({"env", home, "hls", "-R", "-a", "-1", "-F"});
  // hls -R: a folder's entries follow a line ":A:B:" naming it; folder names end in ":".
  std::set<std::string> theirs;
  std::string folder;
  std::istringstream lines(hls.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    if (line.front() == ':' && line.back() == ':') {
      folder = line.substr(1, line.size() - 2);
      for (char& c : folder) c = c == ':' ? '/' : c;
      folder += "/";
      continue;
    }
    const bool isFolder = line.back() == ':';
    if (isFolder) line.pop_back();
    const std::string name = hfs::macRomanToUtf8(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
    theirs.insert(folder + name);
    if (isFolder) continue;
    std::string hfsPath = ":" + folder + line;
    for (char& c : hfsPath) c = c == '/' ? ':' : c;
    const ProcessResult copy = runProcess({"env", home, "hcopy", "-r", hfsPath, "-"});
    const ProcessResult cat = runCli({"cat", image, "./CLASSIC/" + folder + name});
    EXPECT_EQ(md5Hex(cat.out), md5Hex(copy.out)) << folder + name;
  }
  runProcess({"env", home, "humount"});
  std::set<std::string> ours;
  for (const auto& [path, e] : analyse(image))
    if (!e.deleted) ours.insert(path);
  EXPECT_EQ(ours, theirs);
  EXPECT_EQ(theirs.size(), 7u);
}

TEST(HfsCli, RecoverWritesDeletedFilesAndWithAllEveryFile) {
  TempDir dir;
  const auto image = unpackFixture("hfsplus-files", dir).string();
  const auto out = dir / "out";
  // Without --all: the deleted entries, below the root folder's name.
  ProcessResult run = runCli({"recover", image, "--out", out.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, std::string> written;
  for (const auto& e : std::filesystem::recursive_directory_iterator(out))
    if (e.is_regular_file()) {
      const std::vector<std::uint8_t> bytes = readFile(e.path());
      written[std::filesystem::relative(e.path(), out).string()] = md5Hex(std::string(bytes.begin(), bytes.end()));
    }
  std::map<std::string, std::string> expected;
  for (const ManifestEntry& m : readManifest("hfsplus-files"))
    if (m.state == "deleted") expected["BRAVIK-HFSP/" + m.path] = m.md5;
  // The deep analysis that follows by itself found gone.jpg's content in its free block too
  // (when the signature library is there).
  const std::string found = "Files Found by Type/Images/ImageJPEG_0001.jpg";
  if (written.count(found)) {
    EXPECT_EQ(written[found], expected["BRAVIK-HFSP/gone.jpg"]);
    written.erase(found);
  }
  EXPECT_EQ(written, expected);
  // With --all, every file of the manifest, in a folder named after the root folder.
  const auto all = dir / "all";
  run = runCli({"recover", image, "--out", all.string(), "--all", "./BRAVIK-HFSP"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const ManifestEntry& m : readManifest("hfsplus-files")) {
    SCOPED_TRACE(m.path);
    const std::vector<std::uint8_t> bytes = readFile(all / "BRAVIK-HFSP" / m.path);
    EXPECT_EQ(md5Hex(std::string(bytes.begin(), bytes.end())), m.md5);
  }
}

TEST(HfsCli, TheHfsPlusPartitionOfAnAppleMap) {
  TempDir dir;
  const auto image = unpackFixture("apple-map", dir).string();
  const std::string source = image + "@0";
  EXPECT_EQ(volumeName(source), "BRAVIK-HFSP");
  const auto listing = analyse(source);
  EXPECT_EQ(listing.count("readme.txt"), 1u);
  EXPECT_EQ(listing.count("notes.txt"), 1u);
  const ProcessResult cat = runCli({"cat", source, "./BRAVIK-HFSP/readme.txt"});
  EXPECT_EQ(cat.out, "Bravik fixture volume.\n");
  // The classic partition of the same map.
  const ProcessResult classic = runCli({"cat", image + "@1", "./CLASSIC/notes.txt"});
  EXPECT_EQ(classic.out, "A second file, so that the root folder lists more than one entry.\n");
}

}  // namespace
}  // namespace bravik::test
