#pragma once
// The global option --partitions-file: the partitions a search saved become known partitions of
// their disks before the command runs, so that `tables` lists them and disk:N:P or PATH@P names
// them as it numbers them.
#include <string>

namespace bravik::cli {

// Loads `path`. Returns kExitOk, or kExitFailure with the reason on standard error.
int loadPartitionsFileOption(const std::string& path);

}  // namespace bravik::cli
