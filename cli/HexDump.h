#pragma once
// Hexadecimal dump of sectors: a heading per sector, then 16 bytes per line with offset and the
// printable characters.
#include <cstdint>
#include <cstdio>
#include <cstddef>

namespace bravik::cli {

void dumpSector(std::FILE* out, std::uint64_t sectorNumber, const std::uint8_t* data,
                std::size_t size);

}  // namespace bravik::cli
