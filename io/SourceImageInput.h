#pragma once
// The image writer's input read straight from a sector source, in sectors of a size the caller
// names: a whole disk, or a source that no analyser takes. Unreadable sectors become zeros.
#include "io/ImageInput.h"
#include "io/SectorSource.h"

namespace bravik {

class SourceImageInput final : public ImageInput {
 public:
  // `source` is open; `bytesPerSector` is a power of two from 512 to 65536.
  SourceImageInput(Ref<SectorSource> source, std::uint64_t totalSectors, std::uint32_t bytesPerSector);

  std::uint64_t totalSectors() const override { return totalSectors_; }
  std::uint32_t bytesPerSector() const override { return bytesPerSector_; }
  std::uint32_t read(std::uint64_t first, std::uint32_t count, std::uint8_t* buffer,
                     ResultCode& error) override;
  void fillUnreadable(std::uint64_t sector, std::uint8_t* buffer) override;

 private:
  Ref<SectorSource> source_;
  std::uint64_t totalSectors_;
  std::uint32_t bytesPerSector_;
  std::uint32_t shift_ = 9;
};

}  // namespace bravik
