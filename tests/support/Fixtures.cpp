/*
 * Implements the test helpers: a temporary folder made with mkdtemp and removed recursively when
 * the object dies, folder locations fixed at build time through macros, fixture images unpacked
 * with zlib into such a folder, whole-file reads and writes, and the captured standard output of a
 * shell command.
 */
#include "tests/support/Fixtures.h"

#include <cstdio>

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace bravik::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bravik-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer and creates the folder. When it fails, path_ stays
  // empty and the destructor removes nothing.
  if (char* made = mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path dataDir() { return BRAVIK_TEST_DATA_DIR; }

std::string sourceText(const std::string& path) {
  // Two levels up from the data folder is the top of the source tree. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(dataDir() / "../.." / path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
std::filesystem::path samplesDir() { return BRAVIK_SAMPLES_DIR; }
std::filesystem::path binDir() { return BRAVIK_BIN_DIR; }

std::vector<std::string> sampleDisks() {
  std::vector<std::string> names;
  std::error_code ignored;
  // With the error_code overload, a missing samples folder gives an empty list instead of an
  // exception.
  for (const auto& entry :
       std::filesystem::directory_iterator(samplesDir() / "windows-ntfs", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".raw.gz")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool gunzipTo(const std::filesystem::path& gz, const std::filesystem::path& target) {
  gzFile in = gzopen(gz.c_str(), "rb");
  if (!in) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(1 << 20);
  bool ok = static_cast<bool>(out);
  while (ok) {
    const int n = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
    // gzread returns 0 at the end of the stream and a negative value on error. Both end the loop,
    // and only the error marks the unpack as failed.
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.write(buffer.data(), n);
    ok = static_cast<bool>(out);
  }
  gzclose(in);
  return ok;
}

std::filesystem::path unpackFixture(const std::string& name, const TempDir& dir) {
  const std::filesystem::path target = dir / name;
  // The unpacked file keeps the fixture's name without ".gz".
  return gunzipTo(dataDir() / (name + ".gz"), target) ? target : std::filesystem::path();
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> commandOutput(const std::string& command) {
  std::vector<std::uint8_t> out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[65536];
  // Reads until fread returns 0. The output is returned whatever the command's exit status is.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.insert(out.end(), buffer, buffer + n);
  pclose(pipe);
  return out;
}

}  // namespace bravik::test
