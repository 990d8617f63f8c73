#pragma once
// `sectors SOURCE START COUNT --find TEXT|--find-hex HEX`: the byte offsets where a pattern
// occurs in the bytes a sector viewer shows for SOURCE, from sector START on, at most COUNT of
// them, each searched from one byte after the previous match (so overlapping matches count).
#include <cstdint>
#include <string>

namespace bravik::cli {

struct SectorsFindOptions {
  std::string text;      // --find
  std::string hex;       // --find-hex
  bool matchCase = false;
  bool utf16 = false;
  bool wanted() const { return !text.empty() || !hex.empty(); }
};

// Prints one decimal byte offset per match on standard output; returns the exit status (0 also
// when nothing is found).
int runSectorsFind(const std::string& sourceText, std::uint64_t startSector, std::uint64_t maxMatches,
                   const SectorsFindOptions& options, std::uint32_t scanFlags);

}  // namespace bravik::cli
