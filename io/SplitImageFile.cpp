/*
 * Presents a split image's parts as one read-only device. open reads the list, then checkParts
 * opens each part in turn to check its size and sums size_. readAt maps each offset to a part and
 * a position in it, and openPart keeps a single part open at a time.
 */
#include "io/SplitImageFile.h"

#include <algorithm>

namespace bravik {

std::unique_ptr<SplitImageFile> SplitImageFile::open(const std::string& listPath, ResultCode& error) {
  SplitImageList list;
  error = readSplitImageList(listPath, list);
  if (error != 0) return nullptr;
  std::unique_ptr<SplitImageFile> file(new SplitImageFile(std::move(list)));
  error = file->checkParts();
  if (error != 0) return nullptr;
  return file;
}

ResultCode SplitImageFile::checkParts() {
  const std::size_t parts = list_.partPaths.size();
  for (std::size_t index = 0; index < parts; ++index) {
    if (const ResultCode error = openPart(index); error != 0) return error;
    const std::uint64_t bytes = part_->sizeBytes();
    // Every part but the last must hold exactly kPartBytes and the last no more, so offset /
    // kPartBytes in readAt finds the right part.
    if (bytes > kPartBytes || (index + 1 < parts && bytes != kPartBytes)) return rc::ImageDamaged;
    size_ += bytes;
  }
  // The list's count of 512-byte sectors must fit in the parts: three full parts, 6 GiB, allow up
  // to 12582912 sectors.
  if (list_.totalSectors > size_ / 512) return rc::NoImagePart;
  return 0;
}

ResultCode SplitImageFile::openPart(std::size_t index) {
  // The open part is reused. Otherwise the old one is dropped and partIndex_ reset first, so a
  // failed open leaves no part marked open.
  if (index == partIndex_ && part_) return 0;
  part_.reset();
  partIndex_ = SIZE_MAX;
  ResultCode error = 0;
  part_ = platform::openReadOnly(list_.partPaths[index], error);
  if (!part_) return error;
  partIndex_ = index;
  return 0;
}

std::int64_t SplitImageFile::readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) {
  error = 0;
  if (offset >= size_) return 0;
  // The read is clipped at the image end; a read starting at or past it already returned 0 above.
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    const std::uint64_t inPart = at % kPartBytes;
    // Each piece stays inside one part: 0x100 bytes at 0x7FFFFF80 become 0x80 from part 0, then
    // 0x80 from part 1 at offset 0.
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kPartBytes - inPart));
    error = openPart(static_cast<std::size_t>(at / kPartBytes));
    if (error != 0) return -1;
    const std::int64_t got = part_->readAt(inPart, out + done, piece, error);
    if (got < 0) return -1;
    // A short read means the part holds fewer bytes than when checkParts measured it.
    if (static_cast<std::size_t>(got) != piece) {
      error = rc::ImageDamaged;
      return -1;
    }
    done += piece;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace bravik
