// TrueType fonts: the table directory locates every table; the font ends where the furthest
// table does.
#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kDirectoryHeader = 12;
constexpr std::uint32_t kTableRecord = 16;

// Version 1.0, and the binary-search fields agree with the table count:
// search range + range shift = table count x 16.
bool isFontDirectory(const std::uint8_t* p) {
  const std::uint32_t tables = be16(p + 4);
  return be32(p) == 0x00010000 &&
         tables * kTableRecord == static_cast<std::uint32_t>(be16(p + 6)) + be16(p + 10);
}

}  // namespace

SIGPROBE_CHECK(checkTrueType) {
  *startOffset = 0;
  return length >= kDirectoryHeader && isFontDirectory(bytes);
}

SIGPROBE_PROCESSOR(processTrueType) {
  FileWalk walk(reader);
  std::uint8_t header[kDirectoryHeader];
  if (!walk.read(header, sizeof header) || !isFontDirectory(header)) return false;
  const std::uint32_t tables = be16(header + 4);
  if (tables == 0) return false;
  std::uint64_t end = 0;
  for (std::uint32_t i = 0; i < tables; ++i) {
    std::uint8_t record[kTableRecord];
    if (!walk.read(record, sizeof record)) return false;
    const std::uint64_t tableEnd = static_cast<std::uint64_t>(be32(record + 8)) + be32(record + 12);
    if (tableEnd > end) end = tableEnd;
  }
  return walk.finish(result, end);
}

}  // namespace sigprobe
