#pragma once
// The current time in the unit the folder model keeps: FILETIME, 100-ns units since
// 1601-01-01 UTC.
#include <cstdint>

namespace bravik {

std::uint64_t fileTimeNow();

}  // namespace bravik
