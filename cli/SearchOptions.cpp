/*
 * Registers the content-search options on a command and turns --types and --exclude-types into one
 * list of type ids to leave out. Words are split from the comma lists and resolved against the
 * signature library, and the first unknown word ends the resolving with a message.
 */
#include "cli/SearchOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>

#include "cli/TypeNames.h"
#include "fs/SignatureSearch.h"

namespace bravik::cli {

namespace {

// The ids `list` names, appended to `ids`; false (the reason on standard error) for a word that
// names no type.
bool resolveList(const SignatureSearch& library, const std::string& list, const char* option,
                 std::vector<std::uint32_t>& ids) {
  for (const std::string& word : splitList(list)) {
    if (resolveTypeName(library, word, ids)) continue;
    std::fprintf(stderr,
                 "bravik-cli: %s: %s names no file type (give extensions such as jpg,pdf or type "
                 "names such as ImageJPEG)\n",
                 option, word.c_str());
    return false;
  }
  return true;
}

}  // namespace

CLI::Option* addSearchOptions(CLI::App& command, SearchArgs& args) {
  CLI::Option* deep = command.add_flag(
      "--deep", args.deep,
      "Go on with the deep analysis in any case: lost records and files found by their content");
  CLI::Option* asRaw = command.add_flag(
      "--as-raw", args.asRaw,
      "Take the source as a raw area, whatever it holds, and search all of it for files by "
      "their content");
  // CLI11 rejects --cluster-size when it is given without --as-raw.
  command
      .add_option("--cluster-size", args.clusterBytes,
                  "With --as-raw: the bytes from one possible file start to the next, the sector "
                  "size times 1, 2, 4, ... or 128 (default 4096)")
      ->needs(asRaw);
  command.add_option("--types", args.types,
                     "Search only for these file types: extensions or type names, comma-separated "
                     "(jpg,pdf or ImageJPEG)");
  command.add_option("--exclude-types", args.excludeTypes,
                     "Do not search for these file types (as for --types)");
  return deep;
}

bool excludedTypesFor(const SearchArgs& args, std::vector<std::uint32_t>& excluded, bool& set) {
  excluded.clear();
  set = false;
  if (args.types.empty() && args.excludeTypes.empty()) return true;
  const SignatureSearch* library = signatureSearch();
  // Without a bound library both options are ignored rather than rejected.
  if (!library || !library->isBound()) return true;
  std::vector<std::uint32_t> chosen;
  // Both lists are resolved before either is applied, so a bad word in either fails the call; the
  // ids named by --types go to a separate list.
  if (!resolveList(*library, args.types, "--types", chosen) ||
      !resolveList(*library, args.excludeTypes, "--exclude-types", excluded))
    return false;
  if (!args.types.empty()) {
    // Appends every searchable type that is neither chosen nor already excluded, so this loop adds
    // no id already there: with searchable 1 to 4, --types naming 1 and --exclude-types naming 2,
    // excluded ends as 2, 3, 4.
    for (std::uint32_t id : searchableTypes(*library))
      if (std::find(chosen.begin(), chosen.end(), id) == chosen.end() &&
          std::find(excluded.begin(), excluded.end(), id) == excluded.end())
        excluded.push_back(id);
  }
  set = true;
  return true;
}

}  // namespace bravik::cli
