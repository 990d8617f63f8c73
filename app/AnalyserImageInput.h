#pragma once
// The image writer's input read through a volume's analyser: the volume's sectors as the analyser
// counts them, with the descriptor's replacement boot sector where the file system expects its
// boot sector, also when the sector itself cannot be read.
#include <memory>

#include "fs/FsAnalyzer.h"
#include "io/ImageInput.h"

namespace bravik {

class AnalyserImageInput final : public ImageInput {
 public:
  // `analyser` is open.
  explicit AnalyserImageInput(std::unique_ptr<FsAnalyzer> analyser);

  std::uint64_t totalSectors() const override { return totalSectors_; }
  std::uint32_t bytesPerSector() const override { return analyser_->bytesPerSector(); }
  std::uint32_t read(std::uint64_t first, std::uint32_t count, std::uint8_t* buffer,
                     ResultCode& error) override;
  void fillUnreadable(std::uint64_t sector, std::uint8_t* buffer) override;

 private:
  std::unique_ptr<FsAnalyzer> analyser_;
  std::uint64_t totalSectors_;
};

}  // namespace bravik
