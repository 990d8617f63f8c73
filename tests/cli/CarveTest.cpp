// Finding files by their content through bravik-cli, on the images of tools/make-carve-fixtures
// (tests/data/README.md says where each file lies): the files the deep analysis finds, their
// generated names, sizes and content as the rules give them (a file cut off by a gap or an
// allocation table naming more sectors than the sample holds keeps the size the rule gives and
// the bytes that lie there), recovery and cat of found files, the types chosen for a run, and
// the program without its signature library.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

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

constexpr const char* kFoundFolder = "Files Found by Type";
constexpr const char* kFound = "Files Found by Type/";

std::string md5Hex(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

std::vector<std::uint8_t> sample(const std::string& name) {
  TempDir dir;
  const fs::path path = dir / name;
  if (!gunzipTo(dataDir() / "signatures" / (name + ".gz"), path)) return {};
  return readFile(path);
}

std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& bytes, std::uint64_t offset,
                                std::uint64_t size) {
  if (offset + size > bytes.size()) return {};
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

// A file the search must find: its path under the found-by-type folder, its size, and its
// content: the sample's bytes when the size is the sample's, else the bytes at `imageOffset` of
// the image (which start with the sample, when one is named).
struct Expected {
  std::string path;
  std::string sampleName;
  std::uint64_t size;
  std::int64_t imageOffset = -1;
};

std::vector<std::uint8_t> expectedContent(const Expected& e, const std::vector<std::uint8_t>& image) {
  if (e.imageOffset >= 0) return slice(image, static_cast<std::uint64_t>(e.imageOffset), e.size);
  return sample(e.sampleName);
}

// The found-by-type files of an analyse --json listing, by path, with their sizes.
std::map<std::string, std::uint64_t> foundFiles(const ProcessResult& run) {
  std::map<std::string, std::uint64_t> files;
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  if (!listing.is_object()) return files;
  for (const auto& e : listing["entries"]) {
    const std::string path = e["path"];
    if (e["type"] == "file" && path.rfind(kFound, 0) == 0)
      files[path.substr(std::string(kFound).size())] = e["size"];
  }
  return files;
}

std::vector<std::string> reportOf(const ProcessResult& run) {
  const nlohmann::json listing = nlohmann::json::parse(run.out, nullptr, false);
  if (!listing.is_object()) return {};
  return listing["report"].get<std::vector<std::string>>();
}

bool mentionsLibrary(const std::vector<std::string>& report) {
  for (const std::string& line : report)
    if (line.find("signature library") != std::string::npos) return true;
  return false;
}

struct Case {
  const char* name;
  const char* fixture;
  std::vector<std::string> options;
  std::vector<Expected> files;
};

// The raw area's clusters are 4 KiB; the NTFS volume's 512 bytes.
const Case kCases[] = {
    {"RawArea",
     "carve-raw",
     {"--as-raw"},
     {{"Images/ImageJPEG_0001.jpg", "image-jpeg", 1096},
      {"Images/ImagePNG_0002.png", "image-png", 6380},
      {"Images/ImageGIF_0003.gif", "image-gif-animated", 12404},
      // In two pieces: the header's size, read on from the first piece over the garbage.
      {"Images/ImageBMP_0004.bmp", "", 9270, 10 * 4096},
      {"Images/ImagePSD_0005.psd", "image-psd", 18580},
      {"PDF, Web and Text Documents/AdobePDF_0001.pdf", "document-pdf", 2358},
      {"Archives/ArchiveZIP_0001.zip", "archive-zip-deflated", 389},
      // The allocation table names one sector more than the sample holds.
      {"Documents/WordDoc_0001.doc", "word.doc", 10240, 16 * 4096},
      {"Audio and Video/AudioWAV_0001.wav", "sine.wav", 844}}},
    {"FatDeleted",
     "carve-fat",
     {"--deep"},
     {{"Images/ImageJPEG_0001.jpg", "image-jpeg", 1096},
      {"Images/ImageGIF_0002.gif", "image-gif-animated", 12404},
      {"PDF, Web and Text Documents/AdobePDF_0001.pdf", "document-pdf", 2358},
      {"Archives/ArchiveZIP_0001.zip", "archive-zip-deflated", 389},
      {"Documents/WordDoc_0001.doc", "word.doc", 10240, 103 * 512},
      {"Audio and Video/AudioWAV_0001.wav", "sine.wav", 844}}},
    {"NtfsFreeClusters",
     "carve-ntfs",
     {"--deep"},
     {// Read straight on over keep.txt: the JPEG's first piece, keep.txt's clusters, its end.
      {"Images/ImageJPEG_0001.jpg", "", 3144, 1886 * 512},
      {"Images/ImagePNG_0002.png", "image-png", 6380},
      {"Images/ImageGIF_0003.gif", "image-gif-animated", 12404},
      {"PDF, Web and Text Documents/AdobePDF_0001.pdf", "document-pdf", 2358},
      {"Archives/ArchiveZIP_0001.zip", "archive-zip-deflated", 389},
      {"Documents/WordDoc_0001.doc", "word.doc", 10240, 1848 * 512}}},
    {"NtfsSecondAttempt",
     "carve-ntfs",
     {"--deep", "--types", "jpg"},
     {{"Images/ImageJPEG_0001.jpg", "", 3144, 1886 * 512},
      // Fewer than ten types: the reader of free clusters passes over keep.txt.
      {"Images/ImageJPEG_0002.jpg", "image-jpeg", 1096}}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class Carve : public ::testing::TestWithParam<Case> {};

TEST_P(Carve, FindsEachFileWithTheSizeAndContentTheRulesGive) {
  const Case& c = GetParam();
  TempDir dir;
  const fs::path image = unpackFixture(c.fixture, dir);
  ASSERT_FALSE(image.empty());
  const std::vector<std::uint8_t> imageBytes = readFile(image);

  std::vector<std::string> analyse = {"analyse", image.string(), "--json", "--no-chance"};
  analyse.insert(analyse.end(), c.options.begin(), c.options.end());
  const ProcessResult listed = runCli(analyse);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  std::map<std::string, std::uint64_t> wanted;
  for (const Expected& e : c.files) wanted[e.path] = e.size;
  EXPECT_EQ(foundFiles(listed), wanted);
  EXPECT_FALSE(mentionsLibrary(reportOf(listed)));

  // recover writes every found file (they are all deleted ones) below the output folder.
  const fs::path out = dir / "out";
  std::vector<std::string> recover = {"recover", image.string(), "--out", out.string(), kFoundFolder};
  recover.insert(recover.end(), c.options.begin(), c.options.end());
  const ProcessResult written = runCli(recover);
  ASSERT_EQ(written.exitCode, 0) << written.err;
  for (const Expected& e : c.files) {
    const fs::path file = out / kFoundFolder / e.path;
    ASSERT_TRUE(fs::exists(file)) << e.path << "\n" << written.err;
    const std::vector<std::uint8_t> content = readFile(file);
    EXPECT_EQ(content.size(), e.size) << e.path;
    EXPECT_EQ(md5Hex(content), md5Hex(expectedContent(e, imageBytes))) << e.path;
    if (!e.sampleName.empty()) {
      const std::vector<std::uint8_t> original = sample(e.sampleName);
      EXPECT_EQ(md5Hex(slice(content, 0, original.size())), md5Hex(original)) << e.path;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Images, Carve, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Carve, RecoverAsRawWritesEveryFoundFileInOneCommand) {
  TempDir dir;
  const fs::path image = unpackFixture("carve-raw", dir);
  const ProcessResult run =
      runCli({"recover", image.string(), "--as-raw", "--out", (dir / "out").string(), "--all"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir / "out"))
    if (entry.is_regular_file()) ++files;
  EXPECT_EQ(files, 9u);
  EXPECT_EQ(md5Hex(readFile(dir / "out" / kFound / "Images/ImageGIF_0003.gif")),
            md5Hex(sample("image-gif-animated")));
}

TEST(Carve, CatReadsAFileFoundOnlyThroughTheFreeClusters) {
  TempDir dir;
  const fs::path image = unpackFixture("carve-ntfs", dir);
  const ProcessResult run = runCli({"cat", image.string(),
                                    std::string(kFound) + "Images/ImageJPEG_0002.jpg", "--deep",
                                    "--types", "ImageJPEG"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(md5Hex({run.out.begin(), run.out.end()}), md5Hex(sample("image-jpeg")));
}

// Every type excluded: the deep analyses find nothing and say nothing about it.
TEST(Carve, EveryTypeExcludedFindsNothingWithoutAWarning) {
  TempDir dir;
  for (const auto& [fixture, mode] : {std::pair{"carve-raw", "--as-raw"}, std::pair{"carve-fat", "--deep"},
                                      std::pair{"carve-ntfs", "--deep"}}) {
    const fs::path image = unpackFixture(fixture, dir);
    const ProcessResult run = runCli({"analyse", image.string(), mode, "--json", "--no-chance",
                                      "--types", "jpg,pdf", "--exclude-types", "ImageJPEG,pdf"});
    ASSERT_EQ(run.exitCode, 0) << fixture << ": " << run.err;
    EXPECT_TRUE(foundFiles(run).empty()) << fixture;
    for (const std::string& line : reportOf(run))
      EXPECT_EQ(line.rfind("Warning", 0), std::string::npos) << fixture << ": " << line;
  }
}

// bravik-cli copied with its resource library but without libsigprobe.so: each deep analysis
// reports the missing library once and finds nothing.
TEST(Carve, WithoutTheLibraryTheSearchIsSkippedWithAWarning) {
  TempDir dir;
  const fs::path program = dir / "bravik-cli";
  fs::copy_file(binDir() / "bravik-cli", program);
  fs::copy_file(binDir() / "liblangpack.so", dir / "liblangpack.so");
  ASSERT_FALSE(fs::exists(dir / "libsigprobe.so"));
  TempDir settings;
  for (const auto& [fixture, mode] : {std::pair{"carve-raw", "--as-raw"}, std::pair{"carve-fat", "--deep"},
                                      std::pair{"carve-ntfs", "--deep"}}) {
    const fs::path image = unpackFixture(fixture, dir);
    const ProcessResult run =
        runProcess({"env", "XDG_CONFIG_HOME=" + settings.path().string(), program.string(), "analyse",
                    image.string(), mode, "--json", "--no-chance"});
    ASSERT_EQ(run.exitCode, 0) << fixture << ": " << run.err;
    EXPECT_TRUE(foundFiles(run).empty()) << fixture;
    const std::vector<std::string> report = reportOf(run);
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& line) { return mentionsLibrary({line}); }),
              1)
        << fixture;
  }
}

TEST(Carve, BadSearchOptionsAreUsageErrors) {
  TempDir dir;
  const fs::path image = unpackFixture("carve-raw", dir);
  const std::vector<std::vector<std::string>> cases = {
      {"--as-raw", "--cluster-size", "3000"},    // not a power-of-two multiple of 512
      {"--as-raw", "--cluster-size", "256"},     // below the sector
      {"--as-raw", "--cluster-size", "131072"},  // 256 sectors: more than the boot sector holds
      {"--cluster-size", "4096"},                // without --as-raw
      {"--as-raw", "--types", "jpg,nosuchtype"},
      {"--as-raw", "--no-deep"},
  };
  for (const auto& options : cases) {
    std::vector<std::string> args = {"analyse", image.string()};
    args.insert(args.end(), options.begin(), options.end());
    const ProcessResult run = runCli(args);
    EXPECT_EQ(run.exitCode, 2) << options.back() << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << options.back();
  }
  // The smallest and the largest cluster a 512-byte sector allows.
  for (const char* size : {"512", "65536"}) {
    const ProcessResult run = runCli({"analyse", image.string(), "--as-raw", "--cluster-size", size});
    EXPECT_EQ(run.exitCode, 0) << size << ": " << run.err;
  }
}

}  // namespace
}  // namespace bravik::test
