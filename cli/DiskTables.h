#pragma once
// Lists the partitions of a disk: opens it quietly, walks its tables and sorts what was found.
#include <cstdint>
#include <string>

#include "partitions/DiskInfo.h"

namespace bravik::cli {

// False with `error` (a message naming the disk and the reason) when the disk cannot be read.
bool listPartitions(DiskInfo& disk, std::uint32_t scanFlags, std::string& error);

// "cannot open <what>: <reason>", with a hint when the reason is a missing permission.
std::string openFailureMessage(const std::string& what, ResultCode error);

}  // namespace bravik::cli
