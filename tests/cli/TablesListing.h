#pragma once
// The partition listing that `bravik-cli tables DISK --json` prints, read back for tests.
#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bravik::test {

struct ListedPartition {
  int kind = 0;
  std::string fs;
  std::uint64_t start = 0;
  std::uint64_t count = 0;
  std::uint32_t sectorSize = 0;
  std::uint32_t flags = 0;
  int confidence = 0;
  std::string name;
};

// Where a listed partition lies and what it holds: what the fixture tables state.
struct Placement {
  std::string fs;
  std::uint64_t start = 0;
  std::uint64_t count = 0;
  auto operator<=>(const Placement&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Placement& placement);

// Parses a listing; none, with the reason in `why`, when the text is not one.
std::optional<std::vector<ListedPartition>> parseListing(const std::string& json,
                                                         std::string& why);

// Runs `bravik-cli --fs-flags FLAGS tables IMAGE --json` (without --fs-flags when FLAGS is
// empty) and parses what it prints. Records a test failure that shows the program's output and
// returns none when it fails or prints no listing.
std::optional<std::vector<ListedPartition>> listTables(const std::filesystem::path& image,
                                                       const std::string& fsFlags);

// The placements of a listing, sorted by start, count and file system.
std::vector<Placement> placementsOf(const std::vector<ListedPartition>& listing);

}  // namespace bravik::test
