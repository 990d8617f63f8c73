#pragma once
// The filter options that analyse and recover share, with the windowed program's filter
// semantics (see fs/FileFilter.h and fs/TreeFilter.h): --deleted-only, --existing-only, --name
// MASK (repeatable; a name passes when it matches any), --modified-from/--modified-to,
// --created-from/--created-to (dates YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SS[Z], UTC; a date alone
// as an upper bound means the end of that day), --min-size/--max-size (bytes, or with a K, M
// or G suffix for units of 1024), and --show-empty-folders (folders that hold nothing that
// passes are hidden by default, unless --deleted-only is the one criterion).
#include <cstdint>
#include <string>
#include <vector>

#include "fs/FileFilter.h"

namespace CLI {
class App;
}  // namespace CLI

namespace bravik::cli {

struct FilterArgs {
  bool deletedOnly = false;
  bool existingOnly = false;
  std::vector<std::string> names;
  std::string modifiedFrom, modifiedTo, createdFrom, createdTo;
  std::string minSize, maxSize;
  bool showEmptyFolders = false;
};

void addFilterOptions(CLI::App& command, FilterArgs& args);

// The filter the options ask for, active when any criterion is set. False (the reason in
// `error`) when a date or a size cannot be read.
bool filterFromArgs(const FilterArgs& args, FileFilter& filter, std::string& error);

// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS" with an optional "Z" as a FILETIME; a date alone is the
// start of that day, or its last tick with `endOfDay`. False when the text is not such a time.
bool parseFilterTime(const std::string& text, bool endOfDay, std::uint64_t& filetime);
// A byte count, optionally with K, M or G (units of 1024, "KB", "KiB" alike).
bool parseFilterSize(const std::string& text, std::uint64_t& bytes);

}  // namespace bravik::cli
