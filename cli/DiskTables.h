#pragma once
// The partitions of a disk as the command line shows them.
#include <cstdio>
#include <string>

#include "base/ResultCode.h"
#include "partitions/DiskInfo.h"

namespace bravik::cli {

// The table of the disk's found partitions, numbered as SOURCE forms number them.
void printPartitionTable(std::FILE* out, DiskInfo& disk);
// The table's column heads, and one line of it with `label` in the Part column.
void printPartitionHeader(std::FILE* out);
void printPartitionLine(std::FILE* out, const std::string& label, PartitionInfo& partition);

// A hint to add to a failure to open when `error` is a missing permission and the program does
// not run as root, else nothing.
std::string permissionHint(ResultCode error);

// "cannot open <what>: <reason>", with the permission hint.
std::string openFailureMessage(const std::string& what, ResultCode error);

}  // namespace bravik::cli
