#pragma once
// The estimate of how likely a deleted file is to come back intact.
#include <cstdint>

namespace bravik {

enum RecoveryChance : std::int32_t {
  ChanceGood = 0,     // none of the file's data clusters is in use
  ChanceFair = 1,     // some in use, but at least half as many free as used
  ChancePoor = 2,     // fewer than half as many free as used
  ChanceUnknown = 3,  // not computed yet, or the entry was not found
  ChanceNone = 4,     // no estimate: existing file, no free-space map, or display switched off
};

}  // namespace bravik
