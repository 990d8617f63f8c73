#pragma once
// Test helpers: temporary folders, gzipped fixture images unpacked on demand.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bravik::test {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path dataDir();
// The text of a file of the source tree, by its path from the top folder ("base/ResultCode.h").
std::string sourceText(const std::string& path);
std::filesystem::path samplesDir();
// The file names of the Windows whole-disk samples (windows-ntfs/*.raw.gz), sorted.
std::vector<std::string> sampleDisks();
std::filesystem::path binDir();

// Unpacks a .gz file into `target`; false when it cannot.
bool gunzipTo(const std::filesystem::path& gz, const std::filesystem::path& target);
// Unpacks tests/data/<name>.gz into `dir` and returns the path of the unpacked file (empty on
// failure).
std::filesystem::path unpackFixture(const std::string& name, const TempDir& dir);

// What a shell command writes to standard output (empty when it cannot be run).
std::vector<std::uint8_t> commandOutput(const std::string& command);

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

}  // namespace bravik::test
