#pragma once
// The commands of bravik-cli. Each returns the process exit status: 0 success, 1 failure (the
// source cannot be opened or read, nothing found at a path), 2 a usage error, 130 interrupted.
#include <cstdint>
#include <string>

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

}  // namespace bravik::cli
