// Feeds arbitrary bytes to the split image reader as its list file, in memory. The parts it
// names exist in memory by the last character of their suffix: '1' missing, '0' 2 GiB (the size
// of every part but the last), anything else 3000 bytes; so lists meet present, short and
// missing parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/SplitImageFile.h"
#include "platform/ReadOnlyDevice.h"

namespace {

// A file of `size` bytes whose byte at offset o is o mod 251, or of the given bytes.
class MemoryFile final : public bravik::platform::ReadOnlyDevice {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)), size_(bytes_.size()) {}
  explicit MemoryFile(std::uint64_t size) : size_(size) {}
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size, bravik::ResultCode& error) override {
    error = 0;
    if (offset >= size_) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    auto* out = static_cast<std::uint8_t*>(buffer);
    for (std::size_t i = 0; i < n; ++i)
      out[i] = bytes_.empty() ? static_cast<std::uint8_t>((offset + i) % 251) : bytes_[offset + i];
    return static_cast<std::int64_t>(n);
  }
  std::uint32_t sectorSize() const override { return 512; }
  std::uint64_t sizeBytes() const override { return size_; }
  bool isBlockDevice() const override { return false; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  const std::string listPath = "/fuzz/disk.sdsk";
  const std::vector<std::uint8_t> list(data, data + size);
  platform::setDeviceOpenerForTests(
      [&](const std::string& path, ResultCode& error) -> std::unique_ptr<platform::ReadOnlyDevice> {
        error = 0;
        if (path == listPath) return std::make_unique<MemoryFile>(list);
        if (path.rfind("/fuzz/disk", 0) != 0 || path.back() == '1') {
          error = 2;
          return nullptr;
        }
        return std::make_unique<MemoryFile>(path.back() == '0' ? SplitImageFile::kPartBytes : 3000);
      });
  ResultCode error = 0;
  if (std::unique_ptr<SplitImageFile> image = SplitImageFile::open(listPath, error)) {
    std::vector<std::uint8_t> buffer(4096);
    for (std::uint64_t part = 0; part < 4; ++part) {
      image->readAt(part * SplitImageFile::kPartBytes + SplitImageFile::kPartBytes - 1000, buffer.data(),
                    buffer.size(), error);
      image->readAt(part * SplitImageFile::kPartBytes + 2900, buffer.data(), buffer.size(), error);
    }
  }
  platform::setDeviceOpenerForTests({});
  return 0;
}
