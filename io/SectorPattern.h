#pragma once
// What a sector search looks for: a byte pattern, compared exactly or, for a text, without regard
// to the case of ASCII letters. Text comes as UTF-8 and is searched as typed (its UTF-8 bytes) or
// as UTF-16LE; hexadecimal input is read as pairs of digits.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravik {

struct SectorPattern {
  // The longest pattern searched for; longer ones are never found.
  static constexpr std::size_t kMaxLength = 32768;

  std::vector<std::uint8_t> bytes;  // as searched: lowered where the case does not matter
  bool ignoreCase = false;
  // UTF-16 text whose case does not matter: its code units as typed. Lowering every byte finds
  // the candidates, but would also take the high byte of a unit for a letter (U+4100 for
  // U+6100); a candidate stands only when it matches these units one by one.
  std::vector<std::uint8_t> units;
};

// Whether the candidate at `original` (the source's bytes as they are, at least the pattern's
// length) stands: always, but for UTF-16 text whose case does not matter, where each unit must
// have the same high byte and, when that is 0, the same ASCII letter in either case.
bool candidateStands(const SectorPattern& pattern, const std::uint8_t* original);

// `text` rewritten as pairs of hexadecimal digits separated by single blanks: every digit kept,
// everything else dropped ("0A1b zz 3" becomes "0A 1b 3").
std::string hexPairsText(std::string_view text);
// True when `text` is already in that form (every third character a blank, the others digits).
bool isHexPairsText(std::string_view text);

// Each run of hexadecimal digits of `text` gives one byte: the run's value's low 8 bits.
SectorPattern hexPattern(std::string_view text);
// The bytes of `text` (UTF-8), or its UTF-16LE code units with `utf16`; the letters' case matters
// only with `matchCase`.
SectorPattern textPattern(std::string_view text, bool matchCase, bool utf16);

// Lower-cases the ASCII letters of `size` bytes at `data` in place.
void lowerAsciiInPlace(std::uint8_t* data, std::size_t size);

}  // namespace bravik
