#pragma once
// The commands of bravik-cli. Each returns the process exit status: 0 success, 1 failure (the
// source cannot be opened or read, nothing found at a path), 2 a usage error, 130 interrupted.
#include <cstdint>
#include <string>
#include <vector>

namespace bravik::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitInterrupted = 130;

// What follows a plain analysis: the deep analysis when few folders were found (the windowed
// program's rule), always, or never.
enum class DeepMode { Auto, Always, Never };

int runTables(const std::string& disk, bool json, std::uint32_t scanFlags);
int runSectors(const std::string& source, std::uint64_t start, std::uint64_t count,
               std::uint32_t scanFlags);
int runDevices(bool json);
int runAnalyse(const std::string& source, bool json, bool deletedOnly, bool noChance,
               DeepMode deep, std::uint32_t scanFlags);
int runCat(const std::string& source, const std::string& path, const std::string& stream,
           std::uint32_t scanFlags);

// What `recover` writes: the tree paths (as analyse lists them; none: every top-level folder),
// every file or the deleted ones, with or without the folder path, how clashes are settled
// ("ask", "overwrite", "skip", "rename") and the character that replaces unwritable ones (0:
// "_", or asked with "ask"), whether named data streams are written, and whether an output
// folder on the device being recovered from is accepted.
struct RecoverArgs {
  std::string source;
  std::string outputFolder;
  std::vector<std::string> paths;
  bool allFiles = false;
  bool structure = false;
  std::string onConflict = "skip";
  char replaceChar = 0;
  bool streams = true;
  bool allowSameDevice = false;
};
int runRecover(const RecoverArgs& args, std::uint32_t scanFlags);

}  // namespace bravik::cli
