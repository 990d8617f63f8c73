// The commands over compressed and split images laid out by hand from fixture images: each
// prints what it prints for the plain image; a damaged image or a missing part is an error.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>

#include "tests/cli/CliProcess.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ImageForms.h"

namespace bravik::test {
namespace {

// The images of a fixture: plain, compressed and split, all with the same stem.
struct Forms {
  std::filesystem::path plain, compressed, split;
};

// Unpacks the fixture into `dir`, reads the plain image's bytes and writes them again as a
// compressed image and, through `writeSplitImage`, as a split one. The three names differ only in
// extension, so `output()` can mask each of them to the same text.
Forms writeForms(const std::string& fixture, const TempDir& dir) {
  Forms forms;
  forms.plain = unpackFixture(fixture, dir);
  const std::vector<std::uint8_t> content = readFile(forms.plain);
  forms.compressed = dir / (fixture + ".cdsk");
  writeFile(forms.compressed, compressedImage(content, 512));
  forms.split = dir / (fixture + ".sdsk");
  writeSplitImage(forms.split, content);
  return forms;
}

// A run's standard output with the image's path replaced, and a listing's times left out (the
// folders an analysis makes get the current time).
std::string output(const std::vector<std::string>& args, const std::filesystem::path& image) {
  const ProcessResult run = runCli(args);
  EXPECT_EQ(run.exitCode, 0) << image << ": " << run.err;
  std::string out = run.out;
  // The full path is masked before the bare file name, so a path becomes IMAGE rather than its
  // folder followed by IMAGE. The forms' file names differ (.cdsk against .sdsk), which would
  // otherwise make equal outputs unequal.
  for (std::size_t at; (at = out.find(image.string())) != std::string::npos;) out.replace(at, image.string().size(), "IMAGE");
  for (std::size_t at; (at = out.find(image.filename().string())) != std::string::npos;)
    out.replace(at, image.filename().string().size(), "IMAGE");
  // Text outputs, such as those of tables, sectors and cat, are compared as printed; only a JSON
  // listing is parsed and stripped.
  if (out.empty() || out[0] != '{') return out;
  // Parsing does not throw. Dumping again without each entry's created and modified times lets two
  // runs made moments apart compare equal.
  nlohmann::json listing = nlohmann::json::parse(out, nullptr, false);
  for (auto& entry : listing["entries"]) {
    entry.erase("created");
    entry.erase("modified");
  }
  return listing.dump();
}

std::map<std::string, std::string> recovered(const std::filesystem::path& image, const TempDir& dir) {
  const auto out = dir / ("out-" + image.filename().string());
  EXPECT_EQ(runCli({"recover", image.string(), "--all", "--out", out.string()}).exitCode, 0) << image;
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
    if (entry.is_regular_file()) {
      const auto bytes = readFile(entry.path());
      files[std::filesystem::relative(entry.path(), out).string()] = std::string(bytes.begin(), bytes.end());
    }
  return files;
}

TEST(CliImageForms, EveryCommandReadsCompressedAndSplitImagesAsThePlainOne) {
  TempDir dir;
  const Forms disk = writeForms("mbr-primaries", dir);
  const Forms volume = writeForms("fat16-files", dir);
  const Forms raw = writeForms("carve-raw", dir);
  // Runs one command on each of the three forms. The plain output must not be empty, so that two
  // failing runs cannot match, and a failure message names the command by its first argument.
  auto sameForAll = [](const Forms& forms, const std::function<std::vector<std::string>(const std::string&)>& args) {
    const std::string plain = output(args(forms.plain.string()), forms.plain);
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(output(args(forms.compressed.string()), forms.compressed), plain) << args("IMAGE")[0];
    EXPECT_EQ(output(args(forms.split.string()), forms.split), plain) << args("IMAGE")[0];
  };
  sameForAll(disk, [](const std::string& p) { return std::vector<std::string>{"--fs-flags", "0x1F", "tables", p}; });
  sameForAll(disk, [](const std::string& p) { return std::vector<std::string>{"sectors", p, "75840", "3"}; });
  sameForAll(disk, [](const std::string& p) { return std::vector<std::string>{"analyse", p + "@0", "--json"}; });
  sameForAll(volume, [](const std::string& p) { return std::vector<std::string>{"analyse", p, "--json"}; });
  sameForAll(volume, [](const std::string& p) { return std::vector<std::string>{"cat", p, "./notes.txt"}; });
  sameForAll(raw, [](const std::string& p) { return std::vector<std::string>{"analyse", p, "--as-raw", "--json"}; });
  const auto files = recovered(volume.plain, dir);
  EXPECT_FALSE(files.empty());
  EXPECT_EQ(recovered(volume.compressed, dir), files);
  EXPECT_EQ(recovered(volume.split, dir), files);
}

TEST(CliImageForms, ADamagedImageOrAMissingPartIsAnErrorNotAnotherListing) {
  TempDir dir;
  const Forms volume = writeForms("fat16-files", dir);
  std::vector<std::uint8_t> damaged = readFile(volume.compressed);
  // The compressed form gets a wrong first byte, and the split form loses its .sd00 file. Each
  // command must then exit with status 1, name the image in a "cannot open" error and print
  // nothing to standard output.
  damaged[0] = 'X';
  writeFile(volume.compressed, damaged);
  std::filesystem::remove(dir / "fat16-files.sd00");
  for (const auto& image : {volume.compressed, volume.split})
    for (const char* command : {"analyse", "tables", "cat"}) {
      std::vector<std::string> args = {command, image.string()};
      if (std::string(command) == "cat") args.push_back("./notes.txt");
      const ProcessResult run = runCli(args);
      EXPECT_EQ(run.exitCode, 1) << command << " " << image;
      EXPECT_NE(run.err.find("cannot open " + image.string()), std::string::npos) << command << ": " << run.err;
      EXPECT_EQ(run.out, "") << command;
    }
}

}  // namespace
}  // namespace bravik::test
