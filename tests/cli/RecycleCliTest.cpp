// The recycle-bin fixtures (tools/make-recycle-fixtures) through bravik-cli: analyse lists the
// bins' entries under "Recycle Bin/" with their former names, cat prints them and recover writes
// them under those names, with the content the manifests give.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"
#include "tests/support/RecycleManifest.h"

namespace bravik::test {
namespace {

namespace fs = std::filesystem;

const std::string kBin = "Recycle Bin/";

std::string md5Of(const std::string& bytes, const TempDir& dir) {
  const fs::path file = dir / "md5-input";
  std::ofstream(file, std::ios::binary) << bytes;
  const ProcessResult sum = runProcess({"md5sum", file.string()});
  return sum.exitCode == 0 ? sum.out.substr(0, sum.out.find(' ')) : "md5sum failed";
}

class RecycleCli : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    image_ = unpackFixture(GetParam(), dir_);
    ASSERT_FALSE(image_.empty());
    manifest_ = readRecycleManifest(GetParam());
    ASSERT_FALSE(manifest_.empty());
  }
  TempDir dir_;
  fs::path image_;
  std::vector<RecycleManifestLine> manifest_;
};

TEST_P(RecycleCli, AnalyseListsTheEntriesUnderTheirFormerNames) {
  // --deep: the NTFS search of free clusters for INFO2 records is part of the deep analysis.
  const ProcessResult run = runCli({"analyse", image_.string(), "--json", "--deep"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_FALSE(listing.is_discarded());
  std::multiset<std::string> files;
  for (const auto& e : listing["entries"])
    if (e["type"] == "file" && e["path"].get<std::string>().rfind(kBin, 0) == 0)
      files.insert(e["path"].get<std::string>().substr(kBin.size()));
  for (const RecycleManifestLine& m : manifest_)
    EXPECT_EQ(files.count(m.path), m.state == "absent" ? 0u : 1u) << m.path;
}

TEST_P(RecycleCli, CatPrintsAnEntryByItsFormerPath) {
  for (const RecycleManifestLine& m : manifest_) {
    if (m.state != "listed") continue;
    const ProcessResult run = runCli({"cat", image_.string(), kBin + m.path});
    ASSERT_EQ(run.exitCode, 0) << m.path << ": " << run.err;
    EXPECT_EQ(md5Of(run.out, dir_), m.md5) << m.path;
  }
}

TEST_P(RecycleCli, RecoverWritesTheBinUnderTheFormerNames) {
  // The entries in the bins are files the file system still holds: the recycle-bin folder, like
  // every folder of deleted entries, gives its live files only with --all.
  const fs::path out = dir_ / "out";
  const ProcessResult run =
      runCli({"recover", image_.string(), "--out", out.string(), "Recycle Bin", "--deep", "--all"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::map<std::string, std::string> written;
  // The folder is written as a folder of its own name, its copied folders inside it.
  const fs::path bin = out / "Recycle Bin";
  ASSERT_TRUE(fs::is_directory(bin)) << run.err;
  for (const auto& entry : fs::recursive_directory_iterator(bin)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    written[fs::relative(entry.path(), bin).string()] = md5Of(bytes, dir_);
  }
  for (const RecycleManifestLine& m : manifest_) {
    const auto it = written.find(m.path);
    if (m.state == "absent") {
      EXPECT_EQ(it, written.end()) << m.path;
      continue;
    }
    ASSERT_NE(it, written.end()) << m.path << "\n" << run.err;
    EXPECT_EQ(it->second, m.md5) << m.path;
  }
}

TEST_P(RecycleCli, RecoverWritesOneEntryNamedByItsFormerPath) {
  for (const RecycleManifestLine& m : manifest_) {
    if (m.state != "listed" || m.path.find('/') != std::string::npos) continue;
    const fs::path out = dir_ / "one";
    fs::remove_all(out);
    const ProcessResult run = runCli({"recover", image_.string(), "--out", out.string(), kBin + m.path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream in(out / m.path, std::ios::binary);
    ASSERT_TRUE(in) << m.path << "\n" << run.err;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(md5Of(bytes, dir_), m.md5) << m.path;
    return;
  }
  FAIL() << "no entry of the bin folder's own level in the manifest";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecycleCli, ::testing::Values("recycle-fat", "recycle-ntfs"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace bravik::test
