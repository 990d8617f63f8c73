#include "tests/cli/NtfsListing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/CliProcess.h"

namespace bravik::test {
namespace {

// Top-level items of the analysis that are no folders of the volume (their names are resource
// strings 61296 and 61367 of the program).
const std::string kMetafiles = "Metafiles";
const std::string kRecycleBin = "Recycle Bin";
const std::string kPlaceholderPrefix = "$$folder_";
const std::string kTskOrphans = "$OrphanFiles";
// Folder ids of records that the extended search found outside the $MFT carry this flag in their
// top four bits.
constexpr std::uint32_t kFoundOutsideMft = 0x20000000;
// The records whose copies $MFTMirr holds.
const std::set<std::string> kMirroredRecords = {"$MFT", "$MFTMirr", "$LogFile", "$Volume"};

// The first path component and the rest ("" when there is none).
std::pair<std::string, std::string> splitTop(const std::string& path) {
  const auto slash = path.find('/');
  if (slash == std::string::npos) return {path, ""};
  return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

std::optional<Analysis> analyse(const std::string& source, const std::string& attachedDisk) {
  std::vector<std::string> args = {"analyse", source, "--json"};
  if (!attachedDisk.empty()) args.insert(args.begin(), {"--attach-disk", attachedDisk});
  const ProcessResult run = runCli(args);
  if (run.signal != 0 || run.exitCode != 0) {
    ADD_FAILURE() << "bravik-cli analyse " << source << " --json ended with exit status "
                  << run.exitCode << ", signal " << run.signal << "; stderr:\n"
                  << run.err;
    return std::nullopt;
  }
  const auto document = nlohmann::json::parse(run.out, nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("entries") ||
      !document["entries"].is_array() || !document.contains("report") ||
      !document["report"].is_array()) {
    ADD_FAILURE() << "no JSON object with \"entries\" and \"report\" arrays:\n" << run.out;
    return std::nullopt;
  }
  Analysis analysis;
  for (const auto& entry : document["entries"]) {
    if (!entry.is_object() || !entry.contains("path") || !entry["path"].is_string() ||
        !entry.contains("type") || !entry["type"].is_string() || !entry.contains("deleted") ||
        !entry["deleted"].is_boolean() || !entry.contains("size") ||
        !entry["size"].is_number_unsigned() || !entry.contains("folder_id") ||
        !entry["folder_id"].is_number_unsigned()) {
      ADD_FAILURE() << "entry lacks a field or has one of the wrong type: " << entry.dump();
      return std::nullopt;
    }
    analysis.entries.push_back({entry["path"].get<std::string>(),
                                entry["type"].get<std::string>() == "folder",
                                entry["deleted"].get<bool>(), entry["size"].get<std::uint64_t>(),
                                entry["folder_id"].get<std::uint32_t>()});
  }
  for (const auto& line : document["report"]) {
    if (line.is_string()) analysis.report.push_back(line.get<std::string>());
  }
  return analysis;
}

bool TskEntry::isStream() const {
  const auto slash = path.rfind('/');
  return path.find(':', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

std::vector<TskEntry> parseFls(const std::string& output) {
  std::vector<TskEntry> entries;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::istringstream words(line.substr(0, tab));
    TskEntry entry;
    std::string types, word;
    if (!(words >> types) || types.size() != 3 || types[1] != '/') continue;
    entry.folder = types[2] == 'd' || (types[2] == '-' && types[0] == 'd');
    while (words >> word) {
      if (word == "*") {
        entry.deleted = true;
      } else if (word.size() > 1 && word.back() == ':') {
        entry.address = word.substr(0, word.size() - 1);
      }
    }
    if (entry.address.empty()) continue;
    entry.record = std::stoull(entry.address);
    entry.path = line.substr(tab + 1);
    entries.push_back(std::move(entry));
  }
  return entries;
}

ComparableListing comparable(const Analysis& analysis) {
  ComparableListing out;
  std::set<std::string> live;
  for (const auto& entry : analysis.entries) {
    if (!entry.deleted) live.insert(entry.path);
  }
  for (const auto& entry : analysis.entries) {
    const auto [top, rest] = splitTop(entry.path);
    // After the $MFT, the analysis searches the volume for file records outside it and lists
    // them as deleted; fls reads the $MFT only. Folders of such records (and placeholders for
    // their parents) carry a flag in their ids, and the records of the first four metafiles are
    // found again in the clusters of $MFTMirr, as deleted twins of the live metafiles.
    if ((entry.folderId & 0xF0000000u) == kFoundOutsideMft) continue;
    if (entry.deleted && top == kMetafiles && kMirroredRecords.count(rest) && live.count(entry.path))
      continue;
    std::string path;
    if (top == "." || top == kMetafiles) {
      // The root folder is the top-level folder "."; the metafiles of the root folder are
      // grouped under a top-level pseudo-folder. fls lists both kinds as the root's children
      // and does not list the root itself.
      path = rest;
    } else if (top == kRecycleBin) {
      // A second view of what the recycle bins under the root folder hold; those files are
      // listed where they lie as well.
      continue;
    } else if (top.rfind(kPlaceholderPrefix, 0) == 0) {
      // Files whose parent record is no folder stay in a placeholder named after the missing
      // folder's record number; fls gathers such files in its virtual $OrphanFiles folder.
      if (rest.empty()) continue;
      path = kTskOrphans + "/" + rest;
    } else {
      path = entry.path;
    }
    if (path.empty()) continue;
    out.listed.insert({path, entry.deleted});
    ++out.uses[{path, entry.deleted}];
    out.listingPath.emplace(path, entry.path);
  }
  return out;
}

std::set<Listed> comparable(const std::vector<TskEntry>& fls, const std::set<Listed>& analysed) {
  // Records that some live name of fls stands for, and the names of each.
  std::map<std::uint64_t, std::set<std::string>> liveNames;
  for (const auto& e : fls) {
    if (!e.deleted && !e.isStream()) liveNames[e.record].insert(e.path);
  }
  std::set<Listed> out;
  for (const auto& e : fls) {
    std::string path = e.path;
    // Named streams are part of their file, not entries of their own: "file:stream" stands for
    // the file.
    if (e.isStream()) path = path.substr(0, path.rfind(':'));
    // fls's virtual folder of parentless records, and the records 16 to 23 that mkntfs keeps
    // unused: their names "OrphanFile-N" are made up, for records without a $FILE_NAME.
    if (path == kTskOrphans || path.rfind(kTskOrphans + "/OrphanFile-", 0) == 0) continue;
    const auto names = liveNames.find(e.record);
    if (e.deleted && names != liveNames.end()) {
      // A deleted name left in a folder index whose record has been taken by a live file: the
      // analysis goes by records and lists that record under its present name only.
      continue;
    }
    if (!e.deleted && names != liveNames.end() && names->second.size() > 1 &&
        !analysed.count({path, false})) {
      // A file record with several names (hard links) is listed once, under the first name in
      // the record; the other names are left out when that one is listed.
      bool oneListed = false;
      for (const auto& name : names->second) oneListed = oneListed || analysed.count({name, false});
      if (oneListed) continue;
    }
    out.insert({path, e.deleted});
  }
  return out;
}

std::string describeDifference(const std::set<Listed>& a, const std::string& aName,
                               const std::set<Listed>& b, const std::string& bName) {
  std::ostringstream text;
  for (const auto& [path, deleted] : a) {
    if (!b.count({path, deleted}))
      text << "only " << aName << ": " << path << (deleted ? " (deleted)" : "") << "\n";
  }
  for (const auto& [path, deleted] : b) {
    if (!a.count({path, deleted}))
      text << "only " << bName << ": " << path << (deleted ? " (deleted)" : "") << "\n";
  }
  return text.str();
}

bool clustersFree(const std::filesystem::path& volume, const std::string& address) {
  const auto dash = address.find('-');
  if (dash == std::string::npos) return false;
  const std::string attribute = "(" + address.substr(dash + 1) + ")";
  const ProcessResult istat = runProcess({"istat", volume.string(), address.substr(0, dash)});
  const ProcessResult bitmap = runProcess({"icat", volume.string(), "6"});
  if (istat.exitCode != 0 || bitmap.exitCode != 0) return false;
  // istat lists the clusters of each non-resident attribute (each of its extents, when they
  // lie in several records) on the lines after the attribute's "Type:" line; a sparse cluster
  // shows as 0, which no file's data can occupy.
  std::istringstream lines(istat.out);
  bool inAttribute = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Type: ", 0) == 0) {
      inAttribute = line.find(attribute) != std::string::npos;
      continue;
    }
    if (!inAttribute) continue;
    std::istringstream numbers(line);
    for (std::uint64_t cluster; numbers >> cluster;) {
      if (cluster == 0) continue;
      if (cluster / 8 >= bitmap.out.size()) return false;
      if (static_cast<unsigned char>(bitmap.out[cluster / 8]) & (1u << (cluster % 8))) return false;
    }
  }
  return true;
}

}  // namespace bravik::test
