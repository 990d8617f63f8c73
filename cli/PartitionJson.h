#pragma once
// A partition as the command line's JSON shows it: the keys `tables` prints.
#include <nlohmann/json.hpp>

#include "partitions/PartitionInfo.h"

namespace bravik::cli {

nlohmann::json partitionJson(PartitionInfo& partition);

}  // namespace bravik::cli
