#pragma once
// The texts of the progress displays: elapsed and remaining time ("%M:%S" below an hour, else
// "%H:%M:%S", the hours taken within a day; "??:??" when nothing can be estimated) and the amount
// already read ("%d Mb", or "%d Gb" above 1023 Mb).
#include <cstdint>
#include <string>

namespace bravik {

std::string elapsedText(std::uint64_t seconds);
// The time left when `position` of `total` took `elapsedSeconds`; "??:??" when the position is 0
// or the estimate is below the elapsed time.
std::string remainingText(std::uint64_t elapsedSeconds, std::uint64_t position, std::uint64_t total);
std::string amountText(std::uint64_t megabytes);

}  // namespace bravik
