#include "io/SplitImageFile.h"

#include <algorithm>

namespace bravik {

std::unique_ptr<SplitImageFile> SplitImageFile::open(const std::string& listPath, ResultCode& error) {
  SplitImageList list;
  error = readSplitImageList(listPath, list);
  if (error != 0) return nullptr;
  std::unique_ptr<SplitImageFile> file(new SplitImageFile(std::move(list)));
  const std::uint64_t total = file->list_.totalSectors;
  file->impliedBytes_ = total > UINT64_MAX / 512 ? UINT64_MAX : total * 512;
  const std::size_t parts = file->list_.partPaths.size();
  if (parts == 0) return file;
  file->size_ = (parts - 1) * kPartBytes;
  // The last part's size ends the content; keeping it open serves the first read of a small image.
  if (file->openPart(parts - 1) == 0)
    file->size_ += std::min(file->part_->sizeBytes(), kPartBytes);
  else
    file->size_ += kPartBytes;
  return file;
}

ResultCode SplitImageFile::openPart(std::size_t index) {
  if (index == partIndex_ && part_) return 0;
  part_.reset();
  partIndex_ = SIZE_MAX;
  if (index >= list_.partPaths.size()) return rc::NoImagePart;
  ResultCode error = 0;
  part_ = platform::openReadOnly(list_.partPaths[index], error);
  if (!part_) return error;
  partIndex_ = index;
  return 0;
}

std::int64_t SplitImageFile::readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) {
  error = 0;
  const std::uint64_t end = std::max(size_, impliedBytes_);
  if (offset >= end) return 0;
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    const auto index = static_cast<std::size_t>(at / kPartBytes);
    const std::uint64_t inPart = at % kPartBytes;
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, kPartBytes - inPart));
    error = openPart(index);
    if (error != 0) return -1;
    const std::int64_t got = part_->readAt(inPart, out + done, piece, error);
    if (got < 0) return -1;
    done += static_cast<std::size_t>(got);
    if (static_cast<std::size_t>(got) == piece) continue;
    if (index + 1 == list_.partPaths.size() && at + static_cast<std::uint64_t>(got) >= impliedBytes_) break;
    error = rc::ImageDamaged;
    return -1;
  }
  return static_cast<std::int64_t>(done);
}

}  // namespace bravik
