/*
 * Runs the program's `tables` command with JSON output, turns the printed partitions into
 * ListedPartition records, and reduces them to sorted placements that compare exactly with the
 * fixture tables. listTables calls runCli, then parseListing; tests usually pass its result on to
 * placementsOf.
 */
#include "tests/cli/TablesListing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <nlohmann/json.hpp>

#include "tests/cli/CliProcess.h"

namespace bravik::test {

std::ostream& operator<<(std::ostream& out, const Placement& placement) {
  return out << placement.fs << " at " << placement.start << " of " << placement.count;
}

std::optional<std::vector<ListedPartition>> parseListing(const std::string& json,
                                                         std::string& why) {
  // Parsing without exceptions gives a discarded value for malformed text, so a bad listing
  // becomes a reported reason instead of an exception thrown out of the test.
  const auto document = nlohmann::json::parse(json, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("partitions") ||
      !document["partitions"].is_array()) {
    why = "no JSON object with a \"partitions\" array";
    return std::nullopt;
  }
  std::vector<ListedPartition> listing;
  for (const auto& entry : document["partitions"]) {
    const bool complete = entry.is_object() && entry.contains("kind") && entry.contains("fs") &&
                          entry.contains("start") && entry.contains("count") &&
                          entry.contains("sector_size") && entry.contains("flags") &&
                          entry.contains("confidence") && entry.contains("name");
    // Start, count, sector size and flags must be non-negative JSON integers, and the first entry
    // that fails any check rejects the whole listing.
    if (!complete || !entry["kind"].is_number_integer() || !entry["fs"].is_string() ||
        !entry["start"].is_number_unsigned() || !entry["count"].is_number_unsigned() ||
        !entry["sector_size"].is_number_unsigned() || !entry["flags"].is_number_unsigned() ||
        !entry["confidence"].is_number_integer() || !entry["name"].is_string()) {
      why = "partition entry lacks a field or has one of the wrong type: " + entry.dump();
      return std::nullopt;
    }
    listing.push_back({entry["kind"].get<int>(), entry["fs"].get<std::string>(),
                       entry["start"].get<std::uint64_t>(), entry["count"].get<std::uint64_t>(),
                       entry["sector_size"].get<std::uint32_t>(),
                       entry["flags"].get<std::uint32_t>(), entry["confidence"].get<int>(),
                       entry["name"].get<std::string>()});
  }
  return listing;
}

std::optional<std::vector<ListedPartition>> listTables(const std::filesystem::path& image,
                                                       const std::string& fsFlags) {
  std::vector<std::string> args = {"tables", image.string(), "--json"};
  // --fs-flags goes before the command, giving for example {"--fs-flags", "0x1F", "tables", IMAGE,
  // "--json"}.
  if (!fsFlags.empty()) args.insert(args.begin(), {"--fs-flags", fsFlags});
  const ProcessResult run = runCli(args);
  // A signal or a nonzero exit is recorded as a failure, with stderr, and returns none without
  // trying to parse stdout.
  if (run.signal != 0 || run.exitCode != 0) {
    ADD_FAILURE() << "bravik-cli --fs-flags " << fsFlags << " tables " << image
                  << " --json ended with exit status "
                  << run.exitCode << ", signal " << run.signal << "; stderr:\n"
                  << run.err;
    return std::nullopt;
  }
  std::string why;
  auto listing = parseListing(run.out, why);
  if (!listing) ADD_FAILURE() << "listing of " << image << ": " << why << "; stdout:\n" << run.out;
  return listing;
}

std::vector<Placement> placementsOf(const std::vector<ListedPartition>& listing) {
  std::vector<Placement> placements;
  for (const auto& p : listing) placements.push_back({p.fs, p.start, p.count});
  // The program lists partitions by descending confidence, so sorting by start, count and file
  // system lets the comparison ignore that order: [NTFS 75840, FAT12 64] becomes [FAT12 64, NTFS
  // 75840].
  std::sort(placements.begin(), placements.end(), [](const Placement& a, const Placement& b) {
    return std::tie(a.start, a.count, a.fs) < std::tie(b.start, b.count, b.fs);
  });
  return placements;
}

}  // namespace bravik::test
