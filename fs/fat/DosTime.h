#pragma once
// Times of FAT directory entries. FAT stores local time as a DOS date and time (two-second
// steps, with an optional hundredths byte for creation); the model keeps FILETIME values
// (100-ns units since 1601-01-01 UTC).
#include <cstdint>

#include "fs/FileTimeNow.h"

namespace bravik {

// The DOS `date` and `time` (with `tenths`, hundredths of a second above the two-second step,
// 0..199), read as local time and converted to UTC. A date or time that names no real instant
// (month 0, 31 February, hour 25 ...) gives the current time.
std::uint64_t dosTimeToFileTime(std::uint16_t date, std::uint16_t time, std::uint8_t tenths);

}  // namespace bravik
