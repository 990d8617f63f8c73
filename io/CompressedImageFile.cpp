/*
 * Serves reads of a compressed image as one flat run of bytes. open checks the header and walks
 * the index once. readAt splits a request at block boundaries, loadBlock finds and reads each
 * block through the index, and decode inflates it. The decoded block stays in cache_, keyed by its
 * file offset, so reads within one block read and inflate it once.
 */
#include "io/CompressedImageFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/Endian.h"

namespace bravik {

namespace {

constexpr char kMagic[12] = {'Q', 'X', 'D', 'R', 'I', 'V', 'E', 'I', 'M', 'A', 'G', 'E'};
constexpr std::uint32_t kVersion = 1;
constexpr std::uint32_t kMinSectorBytes = 512;
constexpr std::uint32_t kMaxSectorBytes = 65536;

// Clearing the lowest set bit leaves zero only for a power of two: 4096 & 4095 is 0, while 4097 &
// 4096 is not.
bool isPowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

}  // namespace

std::unique_ptr<CompressedImageFile> CompressedImageFile::open(const std::string& path, OpenFailure& failure) {
  failure = {};
  std::unique_ptr<platform::ReadOnlyDevice> device = platform::openReadOnly(path, failure.error);
  if (!device) {
    failure.problem = Problem::NotOpened;
    return nullptr;
  }
  std::unique_ptr<CompressedImageFile> image(new CompressedImageFile(std::move(device)));
  failure.problem = image->readHeader(failure.error);
  if (failure.problem != Problem::None) return nullptr;
  // The index has one entry more than there are blocks; the last one marks the end of the final
  // block.
  switch (image->index_.walk(*image->file_, image->blocks_ + 1, failure.error)) {
    case CompressedImageIndex::WalkResult::Ok: return image;
    case CompressedImageIndex::WalkResult::Unreadable: failure.problem = Problem::IndexUnreadable; return nullptr;
    case CompressedImageIndex::WalkResult::Short: failure.problem = Problem::ShortIndex; break;
    case CompressedImageIndex::WalkResult::TooManyWraps: failure.problem = Problem::TooManyWraps; break;
  }
  failure.error = rc::ImageDamaged;
  return nullptr;
}

CompressedImageFile::Problem CompressedImageFile::readHeader(ResultCode& error) {
  std::array<std::uint8_t, kHeaderSize> header{};
  const std::int64_t got = file_->readAt(0, header.data(), header.size(), error);
  // A failed read still reports ShortHeader, with the system error left in error instead of
  // rc::ImageDamaged.
  if (got < 0) return Problem::ShortHeader;
  error = rc::ImageDamaged;
  if (got < static_cast<std::int64_t>(kHeaderSize)) return Problem::ShortHeader;
  totalSectors_ = le64(header.data() + 16);
  bytesPerSector_ = le32(header.data() + 24);
  // The last check keeps sizeBytes within INT64_MAX, so offsets and the int64 returns of readAt
  // cannot overflow.
  if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0 || le32(header.data() + 12) != kVersion ||
      totalSectors_ == 0 || !isPowerOfTwo(bytesPerSector_) || bytesPerSector_ < kMinSectorBytes ||
      bytesPerSector_ > kMaxSectorBytes || totalSectors_ > static_cast<std::uint64_t>(INT64_MAX) / bytesPerSector_)
    return Problem::InvalidHeader;
  // Rounds up: 300 sectors give 2 full blocks and a third of 44 sectors.
  blocks_ = totalSectors_ / kSectorsPerBlock + (totalSectors_ % kSectorsPerBlock != 0 ? 1 : 0);
  error = 0;
  return Problem::None;
}

std::int64_t CompressedImageFile::readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) {
  error = 0;
  if (offset >= sizeBytes()) return 0;
  size = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeBytes() - offset));
  const std::uint64_t blockBytes = std::uint64_t{kSectorsPerBlock} * bytesPerSector_;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const std::uint64_t at = offset + done;
    const std::uint64_t inBlock = at % blockBytes;
    // With 512-byte sectors a block is 65536 bytes; offset 65000 and size 1000 copy 536 bytes from
    // block 0, then 464 from block 1.
    const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes - inBlock, size - done));
    error = loadBlock(at / blockBytes);
    if (error != 0) return -1;
    std::memcpy(out + done, cache_.data() + inBlock, piece);
    done += piece;
  }
  return static_cast<std::int64_t>(done);
}

ResultCode CompressedImageFile::loadBlock(std::uint64_t block) {
  const std::uint32_t blockBytes = kSectorsPerBlock * bytesPerSector_;
  const std::uint64_t dataStart = kHeaderSize + 4 * (blocks_ + 1);
  std::uint64_t offset = 0;
  std::uint32_t stored = 0;
  if (const ResultCode error = index_.locate(*file_, block, dataStart, blockBytes, offset, stored); error != 0)
    return error;
  // Offset 0 can never match a real block, which starts at or after dataStart, so 0 serves as
  // empty.
  if (offset == cachedOffset_) return 0;
  // Cleared before reading, so a load that fails halfway leaves no stale match over a half-written
  // cache.
  cachedOffset_ = 0;
  cache_.resize(blockBytes);
  // A raw block is read straight into the cache; a compressed one goes through stored_ first.
  const bool raw = stored == blockBytes;
  if (!raw) stored_.resize(stored);
  std::uint8_t* target = raw ? cache_.data() : stored_.data();
  ResultCode error = 0;
  const std::int64_t got = file_->readAt(offset, target, stored, error);
  if (got < 0) return error;
  if (got != static_cast<std::int64_t>(stored)) return rc::ImageDamaged;
  if (!raw) {
    if (const ResultCode decoded = decode(block, stored); decoded != 0) return decoded;
  }
  cachedOffset_ = offset;
  return 0;
}

// Inflates the stored block into the cache. The final block may hold fewer than 128 sectors: it
// inflates to those sectors or to a whole padded block, or it is stored raw with its true length.
ResultCode CompressedImageFile::decode(std::uint64_t block, std::uint32_t stored) {
  const std::size_t blockBytes = cache_.size();
  // With 300 sectors of 512 bytes, block 2 holds 300 − 256 = 44 sectors, so expected is 44 × 512 =
  // 22528 bytes.
  const std::uint64_t sectors = std::min<std::uint64_t>(kSectorsPerBlock, totalSectors_ - block * kSectorsPerBlock);
  const auto expected = static_cast<std::size_t>(sectors * bytesPerSector_);
  uLongf length = static_cast<uLongf>(blockBytes);
  const int inflated = uncompress(cache_.data(), &length, stored_.data(), stored);
  if (inflated == Z_OK && (length == blockBytes || length == expected)) {
    std::fill(cache_.begin() + static_cast<std::ptrdiff_t>(length), cache_.end(), std::uint8_t{0});
    return 0;
  }
  // When the stream does not inflate to either length, the only other accepted form is a raw final
  // block of exactly its sectors.
  if (stored != expected) return rc::ImageBlockWrongLength;
  std::memcpy(cache_.data(), stored_.data(), expected);
  std::fill(cache_.begin() + static_cast<std::ptrdiff_t>(expected), cache_.end(), std::uint8_t{0});
  return 0;
}

}  // namespace bravik
