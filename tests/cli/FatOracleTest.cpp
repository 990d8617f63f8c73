// The fixture volumes against The Sleuth Kit: names and deleted marks against `fls -r -p`, the
// content of live files against `icat`. Skipped where the tools are not installed.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "tests/cli/CliProcess.h"
#include "tests/fs/fat/FatTestSupport.h"

namespace bravik::test {
namespace {

struct FlsEntry {
  std::string path;
  bool folder = false;
  bool deleted = false;
  std::string inode;
};

std::vector<FlsEntry> fls(const std::filesystem::path& image) {
  std::vector<FlsEntry> out;
  const ProcessResult run = runProcess({"fls", "-r", "-p", image.string()});
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t tab = line.find('\t');
    const std::size_t colon = line.rfind(':', tab);
    if (tab == std::string::npos || colon == std::string::npos) continue;
    FlsEntry e;
    e.folder = line[0] == 'd';
    e.deleted = line.find(" * ") != std::string::npos && line.find(" * ") < tab;
    e.inode = line.substr(line.rfind(' ', colon) + 1, colon - line.rfind(' ', colon) - 1);
    e.path = line.substr(tab + 1);
    out.push_back(e);
  }
  return out;
}

// The differences the two designs explain:
// - fls lists the volume label as an entry and the virtual files $MBR, $FAT1, $FAT2 and
//   $OrphanFiles; we list neither.
// - A deleted entry without a long name lost its first character: fls writes "_" in its place,
//   we write "?" (or the first letter of the long name that went with it). Compared with every
//   component's first character left out, as are deleted entries in general.
// - fls walks a directory entry that points back to an ancestor once more before it stops; we
//   list the entry and do not walk it (the loop guard), so fls's paths below it are not ours.
// - Our lost folders ("$$folder_<cluster>"), the recycle-bin folder and the root "." are ours
//   alone: fls lists what the directory tree reaches.
bool onlyFls(const FlsEntry& e) {
  return e.path.find("(Volume Label Entry)") != std::string::npos || e.path.rfind("$", 0) == 0 ||
         e.path.find("/back.txt/") != std::string::npos;
}

std::string looseKey(const std::string& path) {
  std::string out;
  std::istringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    std::size_t skip = part.empty() ? 0 : 1;
    while (skip < part.size() && (static_cast<unsigned char>(part[skip]) & 0xC0) == 0x80) ++skip;
    out += "?" + part.substr(skip) + "/";
  }
  return out;
}

class FatOracle : public ::testing::TestWithParam<const char*> {};

TEST_P(FatOracle, ListingAndContentMatchTheSleuthKit) {
  if (!onPath("fls") || !onPath("icat")) GTEST_SKIP() << "The Sleuth Kit is not installed";
  TempDir dir;
  const auto image = unpackFixture(GetParam(), dir);
  AnalysedVolume volume(image);
  ASSERT_NE(volume.analyser(), nullptr);
  ASSERT_EQ(volume.analyse(), rc::Ok);
  const auto ours = volume.listing();
  std::set<std::string> oursLive, oursDeleted;
  for (const auto& [path, e] : ours) {
    if (path.rfind("$$folder_", 0) == 0 || path.rfind("Recycle Bin", 0) == 0) continue;
    (e.deleted ? oursDeleted : oursLive).insert(e.deleted ? looseKey(path) : path);
  }
  std::set<std::string> theirsLive, theirsDeleted;
  int compared = 0;
  for (const FlsEntry& e : fls(image)) {
    if (onlyFls(e)) continue;
    SCOPED_TRACE(e.path);
    (e.deleted ? theirsDeleted : theirsLive).insert(e.deleted ? looseKey(e.path) : e.path);
    if (e.deleted || e.folder) continue;
    auto it = ours.find(e.path);
    ASSERT_NE(it, ours.end());
    const ProcessResult icat = runProcess({"icat", image.string(), e.inode});
    EXPECT_EQ(volume.content(it->second), icat.out);
    ++compared;
  }
  EXPECT_EQ(oursLive, theirsLive);
  EXPECT_EQ(oursDeleted, theirsDeleted);
  EXPECT_GT(compared, 10);
}

INSTANTIATE_TEST_SUITE_P(Volumes, FatOracle,
                         ::testing::Values("fat12-files", "fat16-files", "fat32-files"),
                         [](const auto& p) { return std::string(p.param).substr(0, 5); });

}  // namespace
}  // namespace bravik::test
