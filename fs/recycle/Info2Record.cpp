#include "fs/recycle/Info2Record.h"

#include "base/Endian.h"
#include "base/Utf16Text.h"

namespace bravik::recycle {

namespace {

constexpr std::size_t kAnsiPathBytes = 260;
constexpr std::size_t kNumberAt = 260;
constexpr std::size_t kDriveAt = 264;
constexpr std::size_t kTimeAt = 268;
constexpr std::size_t kSizeAt = 276;
constexpr std::size_t kUnicodePathAt = 280;
constexpr std::size_t kKindAt = 796;
// The UTF-16 path ends where the kind word begins.
constexpr std::size_t kUnicodeUnits = (kKindAt - kUnicodePathAt) / 2;
constexpr std::size_t kMaxPathBytes = 1023;
constexpr std::uint32_t kDriveLimit = 32;

// The code-page path, taken as Latin-1 (each byte one character) so that it is valid UTF-8.
std::string ansiPath(const std::uint8_t* bytes) {
  std::string out;
  for (std::size_t i = 0; i < kAnsiPathBytes && bytes[i] != 0; ++i) appendUtf8(out, bytes[i]);
  return out;
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
void cutUtf8(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

ResultCode checkInfo2Header(const std::uint8_t* bytes, std::size_t size, std::uint32_t& recordSize) {
  recordSize = 0;
  if (size < kInfo2HeaderBytes) return kShortRecycleIndex;
  recordSize = le32(bytes + 12);
  return recordSize == kInfo2RecordBytes ? rc::Ok : kBadInfo2RecordSize;
}

bool readInfo2Record(const std::uint8_t* record, Info2Record& out) {
  out.number = le32(record + kNumberAt);
  out.drive = le32(record + kDriveAt);
  out.deletionTime = le64(record + kTimeAt);
  out.size = le32(record + kSizeAt);
  out.kind = le32(record + kKindAt);
  if (out.drive >= kDriveLimit) return false;
  out.letter = static_cast<char>('A' + out.drive);
  std::size_t units = 0;
  while (units < kUnicodeUnits && le16(record + kUnicodePathAt + 2 * units) != 0) ++units;
  if (units > 0) {
    out.path = utf16LeToUtf8(record + kUnicodePathAt, units);
  } else {
    out.path = ansiPath(record);
    // An entry that left the bin has lost the first character of its path.
    if (record[0] == 0) {
      std::uint8_t restored[kAnsiPathBytes];
      for (std::size_t i = 0; i < kAnsiPathBytes; ++i) restored[i] = record[i];
      restored[0] = static_cast<std::uint8_t>(out.letter);
      out.path = ansiPath(restored);
    }
  }
  cutUtf8(out.path, kMaxPathBytes);
  return true;
}

bool looksLikeInfo2Record(const std::uint8_t* record) {
  const std::uint32_t drive = le32(record + kDriveAt);
  if (le32(record + kNumberAt) > 4096 || drive > 26 || le32(record + kKindAt) >= 256) return false;
  const auto letter = static_cast<std::uint8_t>('A' + drive);
  if (le16(record + kUnicodePathAt) != letter || le16(record + kUnicodePathAt + 2) != ':') return false;
  return (record[0] == letter || record[0] == 0) && record[1] == ':';
}

}  // namespace bravik::recycle
