#pragma once
// The commands of bravik-cli. Each returns the process exit status: 0 success, 2 when the
// source cannot be opened or read.
#include <cstdint>
#include <string>

namespace bravik::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;
inline constexpr int kExitFailure = 2;

int runTables(const std::string& disk, bool json, std::uint32_t scanFlags);
int runSectors(const std::string& source, std::uint64_t start, std::uint64_t count,
               std::uint32_t scanFlags);
int runDevices(bool json);
int runAnalyse(const std::string& source, bool json, bool deletedOnly, bool noChance,
               std::uint32_t scanFlags);
int runCat(const std::string& source, const std::string& path, const std::string& stream,
           std::uint32_t scanFlags);

}  // namespace bravik::cli
