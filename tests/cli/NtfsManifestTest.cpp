// Reads the files and named streams of the NTFS fixture volumes through `bravik-cli cat` and
// checks them against the md5 sums taken when the fixtures were written (tests/data/NAME.md5).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/cli/CliProcess.h"
#include "tests/cli/NtfsKnownFaults.h"
#include "tests/support/Fixtures.h"

namespace bravik::test {
namespace {

struct ManifestCase {
  const char* image;
  // Every stride-th line of the manifest is read (each cat runs a whole analysis).
  std::size_t stride;
};

void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.image; }

const ManifestCase kManifests[] = {{"ntfs-files", 1}, {"ntfs-thousands", 37}};

// The md5 sum of `bytes`, as md5sum prints it.
std::string md5Of(const std::string& bytes, const TempDir& dir) {
  const auto path = dir / "content";
  writeFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const ProcessResult sum = runProcess({"md5sum", path.string()});
  return sum.exitCode == 0 ? sum.out.substr(0, sum.out.find(' ')) : "md5sum failed: " + sum.err;
}

class NtfsManifest : public ::testing::TestWithParam<ManifestCase> {};

TEST_P(NtfsManifest, CatGivesTheContentWritten) {
  TempDir dir;
  const auto image = unpackFixture(GetParam().image, dir);
  ASSERT_FALSE(image.empty());
  std::ifstream manifest(dataDir() / (std::string(GetParam().image) + ".md5"));
  ASSERT_TRUE(manifest.good());
  std::size_t index = 0, checked = 0;
  for (std::string line; std::getline(manifest, line);) {
    if (index++ % GetParam().stride != 0) continue;
    // "<md5>  <path from the root folder>[:<stream>]"
    ASSERT_GT(line.size(), 34u) << line;
    const std::string expected = line.substr(0, 32);
    std::string path = line.substr(34), stream;
    const auto colon = path.find(':', path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    if (colon != std::string::npos) {
      stream = path.substr(colon + 1);
      path.erase(colon);
    }
    SCOPED_TRACE(line.substr(34));
    // The analysis shows the root folder as the top-level folder ".".
    std::vector<std::string> args = {"cat", image.string(), "./" + path};
    if (!stream.empty()) args.insert(args.end(), {"--stream", stream});
    const ProcessResult cat = runCli(args);
    const std::string sum = md5Of(cat.out, dir);
    expectSameContent(GetParam().image, line.substr(34), cat.exitCode == 0 && sum == expected,
                      "cat: exit status " + std::to_string(cat.exitCode) + ", md5 " + sum +
                          " of " + std::to_string(cat.out.size()) + " bytes; " + cat.err);
    ++checked;
  }
  EXPECT_GT(checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(Images, NtfsManifest, ::testing::ValuesIn(kManifests),
                         [](const auto& instance) {
                           std::string name = instance.param.image;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace bravik::test
