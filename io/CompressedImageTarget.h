#pragma once
// A compressed image (CompressedImageLayout.h): the header, then the blocks from the end of the
// index on. The index entries are collected in memory and written in pieces of 4096 (16 KB) as
// they fill; finishing writes the rest with the end entry, also for an image stopped early, so
// what was written can be read. An empty source gives the header alone. A block stored raw that
// holds only zeros is left as a hole, as in a plain image.
#include <string>
#include <vector>

#include "io/ImageTarget.h"
#include "platform/PositionedFile.h"

namespace bravik {

class CompressedImageTarget final : public ImageTarget {
 public:
  CompressedImageTarget(std::string path, std::uint64_t totalSectors, std::uint32_t bytesPerSector)
      : path_(std::move(path)), totalSectors_(totalSectors), bytesPerSector_(bytesPerSector) {}

  ResultCode create() override;
  ResultCode write(const StoredBlock& block, std::uint32_t sectors) override;
  ResultCode finish() override;
  void remove() override { platform::removeFile(path_); }

 private:
  // Writes the collected entries (and `extra` after them) at the index position.
  ResultCode writeEntries(const std::uint32_t* extra);

  std::string path_;
  std::uint64_t totalSectors_;
  std::uint32_t bytesPerSector_;
  platform::PositionedFile file_;
  std::uint64_t dataEnd_ = 0;       // where the next block goes
  std::uint64_t stored_ = 0;        // the end of the last block written (not left as a hole)
  std::uint64_t indexAt_ = 0;       // where the collected entries go
  std::vector<std::uint8_t> entries_;  // little-endian entries not yet written
};

}  // namespace bravik
