// Feeds arbitrary bytes to the FAT directory-entry parser (with long-name assembly across the
// entries) and to the directory test of the lost-folder scan. The first byte picks the FAT width.
#include <cstddef>
#include <cstdint>

#include "fs/fat/FatDirEntry.h"
#include "fs/fat/FatDirectoryParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bravik;
  if (size == 0) return 0;
  const std::uint32_t mask = data[0] % 3 == 0 ? 0xFFFu : data[0] % 3 == 1 ? 0xFFFFu : 0x0FFFFFFFu;
  const std::uint32_t highest = mask - 8;
  ++data;
  --size;
  LongNameState names;
  parseDirectoryEntries(data, size, names, highest, mask, [](const FatEntryInfo&) { return true; });
  fatentry::looksLikeDirectory(data, size, highest, mask);
  return 0;
}
