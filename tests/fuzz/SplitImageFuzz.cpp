// Feeds arbitrary bytes to the split image reader as its list file, in memory. Every part it
// names exists as a small file in memory except those whose suffix ends in '1', so reads meet
// present, short and missing parts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/SplitImageFile.h"
#include "platform/ReadOnlyDevice.h"

namespace {

class MemoryFile final : public bravik::platform::ReadOnlyDevice {
 public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t size, bravik::ResultCode& error) override {
    error = 0;
    if (offset >= bytes_.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes_.size() - offset);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), n, static_cast<std::uint8_t*>(buffer));
    return static_cast<std::int64_t>(n);
  }
  std::uint32_t sectorSize() const override { return 512; }
  std::uint64_t sizeBytes() const override { return bytes_.size(); }
  bool isBlockDevice() const override { return false; }

 private:
  std::vector<std::uint8_t> bytes_;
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
        return std::make_unique<MemoryFile>(std::vector<std::uint8_t>(3000, static_cast<std::uint8_t>(path.size())));
      });
  ResultCode error = 0;
  if (std::unique_ptr<SplitImageFile> image = SplitImageFile::open(listPath, error)) {
    std::vector<std::uint8_t> buffer(4096);
    for (std::uint64_t part = 0; part < 4; ++part) {
      image->readAt(part * SplitImageFile::kPartBytes, buffer.data(), buffer.size(), error);
      image->readAt(part * SplitImageFile::kPartBytes + 2900, buffer.data(), buffer.size(), error);
    }
  }
  platform::setDeviceOpenerForTests({});
  return 0;
}
