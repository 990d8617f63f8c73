// bravik-cli recover on the FAT and NTFS fixture volumes: deleted files whose clusters were left
// alone come back with the content they were written with (the fixtures' md5 manifests) and
// with the modification times that analyse lists; the options choose what is written and how
// clashes end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tests/cli/CliProcess.h"
#include "tests/cli/NtfsKnownFaults.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

namespace fs = std::filesystem;

std::string md5Of(const fs::path& path) {
  const ProcessResult sum = runProcess({"md5sum", path.string()});
  return sum.exitCode == 0 ? sum.out.substr(0, sum.out.find(' ')) : "md5sum failed: " + sum.err;
}

std::string isoModified(const fs::path& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return "no file";
  std::tm utc{};
  gmtime_r(&info.st_mtim.tv_sec, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The manifest's lines: path -> (md5, state; empty where the manifest has none).
std::map<std::string, std::pair<std::string, std::string>> manifest(const std::string& image) {
  std::map<std::string, std::pair<std::string, std::string>> lines;
  std::ifstream in(dataDir() / (image + ".md5"));
  std::string line;
  for (int n = 0; n < 100000 && std::getline(in, line); ++n) {
    const std::string sum = line.substr(0, line.find("  "));
    std::string rest = line.substr(sum.size() + 2);
    std::string state;
    for (const char* s : {"live", "deleted", "overwritten", "lost", "looped"}) {
      if (rest.rfind(std::string(s) + "  ", 0) == 0) {
        state = s;
        rest = rest.substr(state.size() + 2);
      }
    }
    lines[rest] = {sum, state};
  }
  return lines;
}

// Where a listed entry is written when the whole volume is recovered: below the output folder
// by its listed path, the root's "." left out, every "?" replaced by "_".
std::string outputPathOf(std::string listed) {
  if (listed.rfind("./", 0) == 0) listed = listed.substr(2);
  for (char& c : listed) {
    if (c == '?') c = '_';
  }
  return listed;
}

nlohmann::json listing(const fs::path& image) {
  const ProcessResult analyse = runCli({"analyse", image.string(), "--json", "--no-chance"});
  EXPECT_EQ(analyse.exitCode, 0) << analyse.err;
  return nlohmann::json::parse(analyse.out, nullptr, false);
}

class FatRecover : public ::testing::TestWithParam<std::string> {};

TEST_P(FatRecover, DeletedFilesComeBackWithTheirContentAndTimes) {
  TempDir dir;
  const fs::path image = unpackFixture(GetParam(), dir);
  ASSERT_FALSE(image.empty());
  const fs::path out = dir / "out";
  const ProcessResult recover = runCli({"recover", image.string(), "--out", out.string()});
  EXPECT_EQ(recover.exitCode, 0) << recover.err;

  std::multiset<std::string> writtenSums;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.is_regular_file()) writtenSums.insert(md5Of(entry.path()));
  }
  for (const auto& [path, line] : manifest(GetParam())) {
    // cleared.dat lost the high word of its first cluster: only a search for its content by
    // type finds it, and that needs the signature library.
    if ((line.second == "deleted" || line.second == "lost") && path != "High/cleared.dat") {
      EXPECT_TRUE(writtenSums.count(line.first)) << path;
    }
  }
  const nlohmann::json found = listing(image);
  ASSERT_TRUE(found.is_object());
  int deletedFiles = 0;
  for (const auto& e : found["entries"]) {
    const fs::path written = out / outputPathOf(e["path"]);
    if (e["type"] == "folder") continue;
    if (!e["deleted"].get<bool>()) {
      EXPECT_FALSE(fs::exists(written)) << "a live file was written: " << written;
      continue;
    }
    ++deletedFiles;
    EXPECT_EQ(isoModified(written), e["modified"].get<std::string>()) << written;
  }
  EXPECT_GT(deletedFiles, 4);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FatRecover,
                         ::testing::Values("fat12-files", "fat16-files", "fat32-files"));

TEST(NtfsRecover, AllFilesComeBackWithTheirContentAndTimes) {
  TempDir dir;
  const fs::path image = unpackFixture("ntfs-files", dir);
  ASSERT_FALSE(image.empty());
  const fs::path out = dir / "out";
  const ProcessResult recover = runCli({"recover", image.string(), "--out", out.string(), "--all"});
  // The 30-level path is longer than a Windows path may be; the output's own limit allows it.
  EXPECT_EQ(recover.exitCode, 0) << recover.err;
  EXPECT_EQ(recover.err.find("The output path is too long"), std::string::npos);
  for (const auto& [path, line] : manifest("ntfs-files")) {
    const std::string sum = fs::exists(out / path) ? md5Of(out / path) : "no file";
    expectSameContent("ntfs-files", path, sum == line.first, "md5 " + sum);
  }
  const nlohmann::json found = listing(image);
  ASSERT_TRUE(found.is_object());
  for (const auto& e : found["entries"]) {
    const fs::path written = out / outputPathOf(e["path"]);
    if (e["type"] == "folder" || !fs::exists(written)) continue;
    EXPECT_EQ(isoModified(written), e["modified"].get<std::string>()) << written;
  }
  EXPECT_TRUE(fs::exists(out / "Streams/host.txt:payload"));
  // Without streams only the files' main data is written.
  const fs::path plain = dir / "plain";
  runCli({"recover", image.string(), "./Streams", "--out", plain.string(), "--all", "--no-streams"});
  EXPECT_TRUE(fs::exists(plain / "Streams/host.txt"));
  EXPECT_FALSE(fs::exists(plain / "Streams/host.txt:payload"));
  EXPECT_FALSE(fs::exists(plain / "Streams/host.txt:summary"));
  // Deleted files are written too, with the content the listing's cat gives.
  const ProcessResult cat = runCli({"cat", image.string(), "./Trash/gone.txt"});
  ASSERT_EQ(cat.exitCode, 0);
  const std::vector<std::uint8_t> gone = readFile(out / "Trash/gone.txt");
  EXPECT_EQ(std::string(gone.begin(), gone.end()), cat.out);
}

class RecoverOptions : public ::testing::Test {
 protected:
  void SetUp() override { image = unpackFixture("fat16-files", dir); }
  ProcessResult recover(std::vector<std::string> args) {
    args.insert(args.begin(), {"recover", image.string(), "--out", out().string()});
    return runCli(args);
  }
  std::set<std::string> written() const {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(out())) {
      paths.insert(fs::relative(entry.path(), out()).string());
    }
    return paths;
  }
  fs::path out() const { return dir / "out"; }
  TempDir dir;
  fs::path image;
};

TEST_F(RecoverOptions, PathsChooseTheTreeOrSingleFiles) {
  // A live file is written when named; a folder gives its deleted files and folders.
  ProcessResult r = recover({"./README.TXT", "./OldDir", "./Frag/frag-deleted.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(written(),
            (std::set<std::string>{"README.TXT", "OldDir", "OldDir/_.txt", "OldDir/Inner",
                                   "OldDir/Inner/_.txt", "frag-deleted.txt"}));
  EXPECT_NE(r.err.find("recovering frag-deleted.txt"), std::string::npos);
  fs::remove_all(out());
  r = recover({"./Docs/Sub", "--structure", "--all", "--replace-char", "#"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(written(), (std::set<std::string>{"Docs", "Docs/Sub", "Docs/Sub/deep.txt"}));
  fs::remove_all(out());
  r = recover({"./Trash", "--replace-char", "#"});
  EXPECT_EQ(written(), (std::set<std::string>{"Trash", "Trash/#ONE.TXT",
                                              "Trash/deleted with a long name.txt"}));
}

TEST_F(RecoverOptions, ClashesAreSkippedRenamedOrOverwritten) {
  ASSERT_EQ(recover({"./Trash/?ONE.TXT"}).exitCode, 0);
  const fs::path target = out() / "_ONE.TXT";
  writeFile(target, {'m', 'i', 'n', 'e'});
  EXPECT_EQ(recover({"./Trash/?ONE.TXT"}).exitCode, 0);  // skip is the default
  EXPECT_EQ(readFile(target), (std::vector<std::uint8_t>{'m', 'i', 'n', 'e'}));
  EXPECT_EQ(recover({"./Trash/?ONE.TXT", "--on-conflict", "rename"}).exitCode, 0);
  EXPECT_EQ(readFile(target).size(), 4u);
  EXPECT_EQ(md5Of(out() / "_ONE[Copy 001].TXT"), "b0c03363683adaec003f5327cc0f37c2");
  EXPECT_EQ(recover({"./Trash/?ONE.TXT", "--on-conflict", "overwrite"}).exitCode, 0);
  EXPECT_EQ(md5Of(target), "b0c03363683adaec003f5327cc0f37c2");
  // Asked on standard input: here it has ended, so the file is skipped.
  writeFile(target, {'m', 'i', 'n', 'e'});
  const ProcessResult asked =
      runProcess({"sh", "-c",
                  "\"$0\" recover \"$1\" --out \"$2\" ./Trash/?ONE.TXT --on-conflict ask "
                  "--replace-char _ </dev/null",
                  (binDir() / "bravik-cli").string(), image.string(), out().string()});
  EXPECT_EQ(asked.exitCode, 0) << asked.err;
  EXPECT_NE(asked.err.find("already exists"), std::string::npos);
  EXPECT_EQ(readFile(target).size(), 4u);
}

TEST_F(RecoverOptions, BadArgumentsAndUnknownPaths) {
  EXPECT_EQ(recover({"--on-conflict", "merge"}).exitCode, 2);
  EXPECT_EQ(recover({"--replace-char", "/"}).exitCode, 2);
  EXPECT_EQ(recover({"--replace-char", "ab"}).exitCode, 2);
  const ProcessResult missing = recover({"./No/Such.txt"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("nothing was found at ./No/Such.txt"), std::string::npos);
  EXPECT_FALSE(fs::exists(out()));
  writeFile(out(), {});
  const ProcessResult blocked =
      runCli({"recover", image.string(), "--out", (out() / "x").string()});
  EXPECT_EQ(blocked.exitCode, 1);
}

}  // namespace
}  // namespace bravik::test
