#pragma once
// The options that analyse, cat and recover share for finding files by their content: the deep
// analysis, the source taken as a raw area, its cluster size, and the file types searched for in
// this run.
#include <cstdint>
#include <string>
#include <vector>

#include "app/RawAreaOpening.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace bravik::cli {

struct SearchArgs {
  bool deep = false;
  bool asRaw = false;
  std::uint32_t clusterBytes = kDefaultRawClusterBytes;
  std::string types;         // comma-separated; empty: every type not excluded by the settings
  std::string excludeTypes;  // comma-separated
};

// Adds --deep, --as-raw, --cluster-size, --types and --exclude-types to `command`; returns the
// --deep option (analyse lets --no-deep exclude it).
CLI::Option* addSearchOptions(CLI::App& command, SearchArgs& args);

// The types the analysers leave out in this run, from --types and --exclude-types: with --types
// every type it does not name, with --exclude-types the types it names (both: the union). False
// with the reason on standard error when a word names no type. `set` is false when neither
// option was given (the settings' choice stands) or the signature library is not loaded (the
// analysis then says so itself).
bool excludedTypesFor(const SearchArgs& args, std::vector<std::uint32_t>& excluded, bool& set);

}  // namespace bravik::cli
