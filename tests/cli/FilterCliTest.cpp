// The filter cases through bravik-cli on the filter fixture volume: analyse lists what each case
// keeps, and recover writes only the files the filter passes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "tests/cli/CliProcess.h"
#include "tests/support/FilterCases.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

// Each test gets its own folder and unpacked fixture; dir is declared before image because members
// are built in that order and image's initializer uses dir.
class FilterCli : public ::testing::Test {
 protected:
  // FAT keeps local times; the fixture was written in UTC.
  void SetUp() override { setenv("TZ", "UTC", 1); }
  TempDir dir;
  std::filesystem::path image = unpackFixture("filter-fat", dir);
};

TEST_F(FilterCli, AnalyseListsWhatEachCaseKeeps) {
  for (const FilterCase& c : filterCases()) {
    // Every case runs with the same base arguments, followed by that case's own options.
    std::vector<std::string> args{"analyse", image.string(), "--json", "--no-deep", "--no-chance"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult run = runCli(args);
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(listing.is_object()) << c.name << ": " << run.out;
    std::set<std::string> listed;
    for (const auto& e : listing["entries"]) {
      const std::string path = e["path"];
      // A folder gets a trailing "/", so a folder and a file of the same path stay apart, in the
      // form c.listed is compared in.
      listed.insert(e["type"] == "folder" ? path + "/" : path);
    }
    EXPECT_EQ(listed, c.listed) << c.name;
  }
}

TEST_F(FilterCli, RecoverWritesOnlyWhatPasses) {
  const std::filesystem::path out = dir / "out";
  // All the filters together: only deleted .jpg files of at least 100K modified within 2024 pass.
  const ProcessResult run =
      runCli({"recover", image.string(), "--out", out.string(), "--deleted-only", "--name",
              "*.jpg", "--min-size", "100K", "--modified-from", "2024-01-01", "--modified-to",
              "2024-12-31"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::set<std::string> written;
  // Recursive, so folders made for passing files are in the set too, such as "Album".
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    written.insert(std::filesystem::relative(entry.path(), out).string());
  // The deleted folder Gone passes no file and is not made.
  EXPECT_EQ(written, (std::set<std::string>{"Photo at bound.jpg", "Album", "Album/Beach day.jpg"}));
  // The whole content is written: 102400 bytes, that is 100 × 1024.
  EXPECT_EQ(std::filesystem::file_size(out / "Photo at bound.jpg"), 102400u);
}

TEST_F(FilterCli, BadDatesAndSizesAreUsageErrors) {
  // A February 30, an hour of 24, an unknown size suffix, and a 20-digit size above what 64 bits
  // hold.
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--modified-from", "2024-02-30"},
        std::vector<std::string>{"--created-to", "2024-01-01T24:00:00"},
        std::vector<std::string>{"--min-size", "12X"},
        std::vector<std::string>{"--max-size", "99999999999999999999"}}) {
    std::vector<std::string> args{"analyse", image.string(), "--no-deep"};
    args.insert(args.end(), options.begin(), options.end());
    const ProcessResult run = runCli(args);
    EXPECT_EQ(run.exitCode, 2) << options[0] << " " << options[1] << ": " << run.err;
    // Besides exit code 2, stderr has to name the rejected option.
    EXPECT_NE(run.err.find(options[0]), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace bravik::test
