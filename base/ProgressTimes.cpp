/*
 * Formats the progress texts: elapsed time as minutes and seconds, with hours added only when the
 * hour count within a day is nonzero; remaining time extrapolated linearly from elapsed time and
 * position; and an amount of megabytes, shown in whole gigabytes above 1023.
 */
#include "base/ProgressTimes.h"

#include <cstdio>

namespace bravik {

std::string elapsedText(std::uint64_t seconds) {
  // Hours wrap at 24: 90000 seconds is 25 hours, 25 % 24 = 1, giving "01:00:00".
  const unsigned hours = static_cast<unsigned>((seconds / 3600) % 24);
  const unsigned minutes = static_cast<unsigned>((seconds / 60) % 60);
  const unsigned secs = static_cast<unsigned>(seconds % 60);
  char text[16];
  if (hours == 0)
    std::snprintf(text, sizeof text, "%02u:%02u", minutes, secs);
  else
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, secs);
  return text;
}

std::string remainingText(std::uint64_t elapsedSeconds, std::uint64_t position, std::uint64_t total) {
  if (position == 0) return "??:??";
  // The total time is estimated linearly: 30 s elapsed at position 25 of 100 gives 120 s, so 90 s
  // ("01:30") remain.
  const double estimate = static_cast<double>(elapsedSeconds) * static_cast<double>(total) / static_cast<double>(position);
  const auto estimated = static_cast<std::uint64_t>(estimate);
  // An estimate below the elapsed time, as when position exceeds total, would wrap the unsigned
  // subtraction below.
  if (estimated < elapsedSeconds) return "??:??";
  return elapsedText(estimated - elapsedSeconds);
}

std::string amountText(std::uint64_t megabytes) {
  char text[32];
  // The shift truncates: 1536 Mb shows as "1 Gb".
  if (megabytes > 1023)
    std::snprintf(text, sizeof text, "%llu Gb", static_cast<unsigned long long>(megabytes >> 10));
  else
    std::snprintf(text, sizeof text, "%llu Mb", static_cast<unsigned long long>(megabytes));
  return text;
}

}  // namespace bravik
