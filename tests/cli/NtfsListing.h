#pragma once
// What `bravik-cli analyse SOURCE --json` lists on an NTFS volume and what The Sleuth Kit's
// `fls -r -p` lists on the same volume, each read back and brought into one comparable form:
// a set of (path from the root folder, deleted).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace bravik::test {

struct AnalysedEntry {
  std::string path;  // as the listing shows it, from the top-level item
  bool folder = false;
  bool deleted = false;
  std::uint64_t size = 0;
  std::uint32_t folderId = 0;  // the folder itself, or a file's folder
};

struct Analysis {
  std::vector<AnalysedEntry> entries;
  std::vector<std::string> report;
};

// Runs `bravik-cli [--attach-disk DISK] analyse SOURCE --json`; records a test failure that shows
// the program's output and returns none when the program fails or prints no listing.
std::optional<Analysis> analyse(const std::string& source, const std::string& attachedDisk = {});

// One line of `fls -r -p`, e.g. "-/r * 134-128-2:<TAB>OldProject/plan.txt".
struct TskEntry {
  std::string path;
  std::string address;  // record-type-id for an attribute, the bare record number otherwise
  std::uint64_t record = 0;
  bool folder = false;
  bool deleted = false;
  bool isStream() const;
};

std::vector<TskEntry> parseFls(const std::string& output);

using Listed = std::pair<std::string, bool>;  // path from the root folder, deleted

struct ComparableListing {
  std::set<Listed> listed;
  // How many entries each element stands for, and the listing's own path of each comparable
  // path (for asking bravik-cli about it).
  std::map<Listed, int> uses;
  std::map<std::string, std::string> listingPath;
};

// The analysis as fls would show it; see the comments in NtfsListing.cpp for each difference of
// the two designs that is taken out here.
ComparableListing comparable(const Analysis& analysis);
// The fls listing with what the analysis never lists by design taken out; `analysed` decides
// which of a file record's several names stands for the record.
std::set<Listed> comparable(const std::vector<TskEntry>& fls, const std::set<Listed>& analysed);

// Writes the elements of `a` missing from `b` and those of `b` missing from `a`, a line each.
std::string describeDifference(const std::set<Listed>& a, const std::string& aName,
                               const std::set<Listed>& b, const std::string& bName);

// Whether every cluster of attribute `address` (record-type-id) lies in a cluster that the
// volume's $Bitmap shows free, as istat and icat of The Sleuth Kit read them. A resident
// attribute has no clusters and counts as free.
bool clustersFree(const std::filesystem::path& volume, const std::string& address);

}  // namespace bravik::test
