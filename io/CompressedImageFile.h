#pragma once
// The content of a compressed image (a name containing ".cdsk"), read as one run of bytes. The
// file (little-endian): magic "QXDRIVEIMAGE", version 1 (32 bits), the source's total sectors
// (64 bits, non-zero) and bytes per sector (32 bits, non-zero), zeros up to byte 256, the block
// index (see CompressedImageIndex), then the blocks. Block k holds sectors 128k to 128k + 127;
// it is stored raw when its stored length is 128 sectors, else as a zlib stream. The final block
// may be stored with its true length (raw or compressed) or padded to 128 sectors. The last
// decoded block is kept, so reads within one block inflate it once.
#include <memory>
#include <string>
#include <vector>

#include "io/CompressedImageIndex.h"
#include "platform/ReadOnlyDevice.h"

namespace bravik {

class CompressedImageFile final : public platform::ReadOnlyDevice {
 public:
  static constexpr std::uint32_t kHeaderSize = 256;
  static constexpr std::uint32_t kSectorsPerBlock = 128;

  // Why an image did not open: its file (NotOpened) or its index (IndexUnreadable) could not be
  // read, with the system error; or the failed check of the damaged-image message, numbered as
  // it shows them: 1 header shorter than 256 bytes, 2 magic, version, sector count or size
  // invalid (bytes per sector must be a power of two from 512 to 65536), 3 index beyond the end
  // of the file, 4 more wraps than the file's size allows.
  enum class Problem { None = 0, ShortHeader = 1, InvalidHeader = 2, ShortIndex = 3, TooManyWraps = 4, NotOpened, IndexUnreadable };
  struct OpenFailure {
    Problem problem = Problem::None;
    ResultCode error = 0;  // the system error, or rc::ImageDamaged for checks 1 to 4
  };

  static std::unique_ptr<CompressedImageFile> open(const std::string& path, OpenFailure& failure);

  // Fails with rc::ImageDamaged (an index entry or block outside the file or of an impossible
  // length), rc::ImageBlockWrongLength (a block that does not inflate to its sectors) or the
  // system error of a failed read.
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size, ResultCode& error) override;
  std::uint32_t sectorSize() const override { return bytesPerSector_; }
  // The source's size: total sectors × bytes per sector.
  std::uint64_t sizeBytes() const override { return totalSectors_ * bytesPerSector_; }
  bool isBlockDevice() const override { return false; }

  std::uint64_t totalSectors() const { return totalSectors_; }

 private:
  explicit CompressedImageFile(std::unique_ptr<platform::ReadOnlyDevice> file) : file_(std::move(file)) {}
  Problem readHeader(ResultCode& error);
  ResultCode loadBlock(std::uint64_t block);
  ResultCode decode(std::uint64_t block, std::uint32_t stored);

  std::unique_ptr<platform::ReadOnlyDevice> file_;
  std::uint64_t totalSectors_ = 0;
  std::uint32_t bytesPerSector_ = 0;
  std::uint64_t blocks_ = 0;
  CompressedImageIndex index_;
  std::vector<std::uint8_t> cache_;   // one decoded block, allocated on first use
  std::vector<std::uint8_t> stored_;  // a compressed block as read
  std::uint64_t cachedOffset_ = 0;    // the file offset of the block in cache_, 0 when none
};

}  // namespace bravik
