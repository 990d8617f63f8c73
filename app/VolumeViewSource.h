#pragma once
// The bytes of a whole volume for a sector viewer, read as the analyser of its file system counts
// its sectors (with the descriptor's replacement boot sector where the file system expects it);
// unreadable sectors read as zeros. On request a whole disk, or a source no analyser takes, is
// read sector by sector through its own sector source (no cluster numbering then).
#include <memory>

#include "base/ResultCode.h"
#include "io/ImageInput.h"
#include "io/SectorViewSource.h"
#include "io/SourceInfo.h"

namespace bravik {

class VolumeViewSource final : public SectorViewSource {
 public:
  // The source for `volume`, or null with `error` set: rc::kNoVolume without a volume; without
  // `anySource` the analyser factory's refusal (kNoAnalyser, told to the user), else the
  // source's own open error.
  static Ref<SectorViewSource> open(SourceInfo* volume, bool anySource, ResultCode& error);

  std::uint64_t TotalSize() const override { return totalSize_; }
  std::uint32_t SectorSize() const override { return sectorSize_; }
  std::uint32_t ClusterSize() const override { return clusterSize_; }

 protected:
  std::uint32_t readAt(std::uint64_t offset, std::uint32_t count, void* buffer) override;

 private:
  VolumeViewSource(std::unique_ptr<ImageInput> input, std::uint32_t clusterSize);
  // Reads `count` whole sectors from `first` into `out`, an unreadable one as the input fills it;
  // returns the sectors delivered (fewer where the medium ends).
  std::uint32_t readSectors(std::uint64_t first, std::uint32_t count, std::uint8_t* out);

  std::unique_ptr<ImageInput> input_;
  std::uint64_t totalSize_;
  std::uint32_t sectorSize_;
  std::uint32_t clusterSize_;
  std::vector<std::uint8_t> bounce_;
};

namespace rc {
inline constexpr ResultCode kNoVolume = 0x85670005;    // a viewer asked for without a volume
inline constexpr ResultCode kViewNoAnalyser = 0x85670A08;  // no analyser for the viewer's source
inline constexpr ResultCode kViewNoReader = 0x85670A09;    // the found file's content cannot be read
inline constexpr ResultCode kViewBadSize = 0x85670004;     // a found file of negative size
}  // namespace rc

}  // namespace bravik
