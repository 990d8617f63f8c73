/*
 * Writes a split image. create writes the list's count line. Each beginPart closes the running
 * part, opens the next under a fresh suffix and records it in the list. write appends blocks while
 * room_ counts down. finish closes both, rewriting the list with the real count if fewer sectors
 * were written than promised.
 */
#include "io/SplitImageTarget.h"

#include <cstdio>

#include "io/SplitImageFile.h"
#include "io/SplitImageList.h"
#include "platform/PositionedFile.h"

namespace bravik {

namespace {
// Part numbers tried for one part before the image gives up.
constexpr int kPartNumberTries = 10;
// The error SparseImageFile::create returns, with onlyNew, when the part file already exists.
constexpr ResultCode kFileExists = 80;

// ".sd00", ".sd0A", ".sd100", ...
std::string partSuffix(std::uint32_t number) {
  char text[16];
  // The number prints as at least two upper-case hexadecimal digits: 10 gives ".sd0A", 256 gives
  // ".sd100".
  std::snprintf(text, sizeof text, ".sd%02X", number);
  return text;
}

}  // namespace

// This is the count of sectors per part: 512-byte sectors give 4194304, and a zero sector size
// gives 0.
SplitImageTarget::SplitImageTarget(std::string listPath, std::uint64_t totalSectors,
                                   std::uint32_t bytesPerSector)
    : listPath_(std::move(listPath)),
      base_(splitImageBase(listPath_)),
      totalSectors_(totalSectors),
      partSectors_(bytesPerSector ? SplitImageFile::kPartBytes / bytesPerSector : 0) {}

ResultCode SplitImageTarget::create() {
  if (const ResultCode error = list_.create(listPath_)) return error;
  return list_.write(std::to_string(totalSectors_) + "\n");
}

ResultCode SplitImageTarget::beginPart() {
  if (const ResultCode error = part_.close()) return error;
  ResultCode error = rc::Ok;
  // A number taken by an existing file is used up anyway, since nextNumber_ keeps counting. After
  // ten such numbers in a row, the last error is returned.
  for (int tries = 0; tries < kPartNumberTries; ++tries) {
    const std::string suffix = partSuffix(nextNumber_++);
    error = part_.create(base_ + suffix, true);
    if (error == 0) {
      parts_.push_back(base_ + suffix);
      suffixes_ += suffix + "\n";
      // room_ counts the sectors this part can still take before the next beginPart.
      room_ = partSectors_;
      return list_.write(suffix + "\n");
    }
    if (error != kFileExists) return error;
  }
  return error;
}

ResultCode SplitImageTarget::write(const StoredBlock& block, std::uint32_t sectors) {
  if (const ResultCode error = part_.append(block.data, block.size)) return error;
  // room_ stops at 0 instead of wrapping when a block holds more sectors than remain.
  room_ -= std::min<std::uint64_t>(room_, sectors);
  written_ += sectors;
  return rc::Ok;
}

ResultCode SplitImageTarget::finish() {
  ResultCode error = part_.close();
  // An image stopped early counts the sectors its parts hold, so it opens as the shorter image.
  if (error == 0 && list_.isOpen() && written_ < totalSectors_) {
    error = list_.create(listPath_);
    if (error == 0) error = list_.write(std::to_string(written_) + "\n" + suffixes_);
  }
  list_.close();
  return error;
}

void SplitImageTarget::remove() {
  // Each part made is removed, then the list; failures to remove are not checked.
  for (const std::string& part : parts_) platform::removeFile(part);
  platform::removeFile(listPath_);
}

}  // namespace bravik
