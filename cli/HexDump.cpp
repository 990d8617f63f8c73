/*
 * Writes one sector as lines of 16 hexadecimal bytes, each line with its offset, a wider gap after
 * the eighth byte, and printable bytes shown as characters, others as dots.
 */
#include "cli/HexDump.h"

#include <cinttypes>

namespace bravik::cli {

void dumpSector(std::FILE* out, std::uint64_t sectorNumber, const std::uint8_t* data,
                std::size_t size) {
  std::fprintf(out, "Sector %" PRIu64 "\n", sectorNumber);
  for (std::size_t line = 0; line < size; line += 16) {
    std::fprintf(out, "%04zx:", line);
    for (std::size_t i = line; i < line + 16; ++i) {
      if (i < size)
        std::fprintf(out, "%s%02x", (i - line) == 8 ? "  " : " ", data[i]);
      else
        std::fprintf(out, "%s  ", (i - line) == 8 ? "  " : " ");
    }
    std::fputs("  ", out);
    for (std::size_t i = line; i < line + 16 && i < size; ++i)
      std::fputc(data[i] >= 0x20 && data[i] < 0x7F ? data[i] : '.', out);
    std::fputc('\n', out);
  }
}

}  // namespace bravik::cli
