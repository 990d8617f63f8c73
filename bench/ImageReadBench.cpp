// Reading a disk image through its reader (the one its name selects): 1,000 reads of 4 KiB at
// random places (a fixed seed, so every run reads the same places), then the whole image front
// to back in runs of 128 sectors, as when it is decompressed whole. Prints the time of each:
//
//   image-read-bench IMAGE [READS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "io/ImageContent.h"
#include "io/ImageInfo.h"
#include "io/SectorSource.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace bravik;
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: image-read-bench IMAGE [READS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const long reads = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 1000;
  ResultCode error = 0;
  const auto content = openImageContent(path, error);
  if (!content) {
    std::fprintf(stderr, "image-read-bench: %s cannot be opened (0x%x)\n", path.c_str(), error);
    return 1;
  }
  const std::uint64_t sectors = content->sizeBytes() / 512;
  auto image = makeRef<ImageInfo>(path, "image");
  Ref<SectorSource> source = image->CreateSource();
  if (sectors < 8 || !source->Open(true)) {
    std::fprintf(stderr, "image-read-bench: %s cannot be read\n", path.c_str());
    return 1;
  }

  std::vector<std::uint8_t> buffer(128 * 512);
  std::mt19937_64 random(20240101);
  std::uniform_int_distribution<std::uint64_t> place(0, sectors / 8 - 1);
  auto start = Clock::now();
  for (long i = 0; i < reads; ++i) {
    if (source->Read(place(random) * 8, buffer.data(), buffer.size(), error, 8, 9, false) != 8) {
      std::fprintf(stderr, "image-read-bench: a read failed (0x%x)\n", error);
      return 1;
    }
  }
  const double randomSeconds = secondsSince(start);

  start = Clock::now();
  for (std::uint64_t at = 0; at < sectors; at += 128) {
    const auto count = static_cast<std::uint32_t>(std::min<std::uint64_t>(128, sectors - at));
    if (source->Read(at, buffer.data(), buffer.size(), error, count, 9, false) != count) {
      std::fprintf(stderr, "image-read-bench: a read failed at sector %llu (0x%x)\n",
                   static_cast<unsigned long long>(at), error);
      return 1;
    }
  }
  const double wholeSeconds = secondsSince(start);
  std::printf("random %ld x 4 KiB %.3f s\nwhole %llu bytes %.3f s\n", reads, randomSeconds,
              static_cast<unsigned long long>(sectors * 512), wholeSeconds);
  return 0;
}
