/*
 * Reads the volume's last sector once, by the analyser's own count, to tell whether the source
 * stops before it.
 */
#include "app/VolumeTruncation.h"

#include <vector>

namespace bravik {

bool sourceEndsBeforeVolume(FsAnalyzer& analyser) {
  const std::uint64_t total = analyser.totalSectors();
  if (total == 0 || !analyser.source()) return false;
  std::vector<std::uint8_t> sector(analyser.bytesPerSector());
  ResultCode error = 0;
  const std::uint32_t delivered =
      analyser.ReadSectors(total - 1, sector.data(), sector.size(), error, 1, false, true);
  // No sectors delivered and no medium error: the source ended before that sector.
  return delivered == 0 && (error == 0 || error == rc::PositionNotReached);
}

}  // namespace bravik
