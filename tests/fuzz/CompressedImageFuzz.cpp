// Feeds arbitrary bytes, as an image file in memory, to the compressed image reader: opening it,
// then reading the first blocks, a run across each of them and the last sectors.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/CompressedImageFile.h"
#include "tests/support/FaultyDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  test::FaultyDisk disk;
  disk.bytes.assign(data, data + size);
  disk.isBlockDevice = false;
  test::FaultyDeviceScope scope("fuzz.cdsk", disk);
  CompressedImageFile::OpenFailure failure;
  std::unique_ptr<CompressedImageFile> image = CompressedImageFile::open("fuzz.cdsk", failure);
  if (!image) return 0;
  const std::uint64_t blockBytes = std::uint64_t{CompressedImageFile::kSectorsPerBlock} * image->sectorSize();
  std::vector<std::uint8_t> buffer(8192);
  ResultCode error = 0;
  // At most 16 blocks, so that a header naming a huge image stays quick.
  for (std::uint64_t k = 0; k < 16 && k * blockBytes < image->sizeBytes(); ++k) {
    image->readAt(k * blockBytes, buffer.data(), 512, error);
    image->readAt(k * blockBytes + blockBytes - 100, buffer.data(), 200, error);
  }
  image->readAt(image->sizeBytes() - 300, buffer.data(), buffer.size(), error);
  return 0;
}
