#pragma once
// The partitions in the tables of one disk: the disk is opened quietly, its tables walked with
// the given recognisers, the partitions known from earlier searches of it added, and the list
// sorted as it is shown.
#include <cstdint>

#include "partitions/DiskInfo.h"

namespace bravik {

// Fills `disk`'s found list. Returns 0, the error of opening the disk, or that of the walk.
ResultCode listDiskPartitions(DiskInfo& disk, std::uint32_t scanFlags);

}  // namespace bravik
