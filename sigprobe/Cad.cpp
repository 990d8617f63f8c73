// Drawings: DWG (sized by its section locator records or preview image, older versions given a
// fixed size), DXF (text or binary, sized by its closing "EOF" group) and CADLink (sized by its
// end marker).
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

// The size given to a drawing whose end cannot be worked out.
constexpr std::uint64_t kFixedSize = 0xA00000;
// The largest drawing, and how far its end marker is looked for.
constexpr std::uint64_t kLargestDrawing = 100ull * 1024 * 1024;

// DWG: "AC10" and two more version digits, then two zero bytes.
bool isDwgHeader(const std::uint8_t* p) { return hasText(p, "AC10") && p[6] == 0 && p[7] == 0; }

// DWG from version "AC1012" on: the header holds the preview image's offset (the image
// seeker) and locator records of the sections.
constexpr std::uint32_t kSmallestImageSeeker = 22;
constexpr std::uint32_t kMaxSections = 255;
constexpr std::uint32_t kSectionRecordSize = 9;
// The image: a 16-byte sentinel, its 32-bit length, the data and a closing 16-byte sentinel.
constexpr std::uint64_t kImageLengthOffset = 16;
constexpr std::uint64_t kImageFrame = 36;

// The end of a located-sections drawing: the furthest section end, or the end of the preview
// image when that lies beyond every section; 0 when the header is not valid.
std::uint64_t locatedDrawingEnd(FileWalk& walk) {
  std::uint8_t fields[17];  // 5 bytes, image seeker, one field, section count
  if (!walk.read(fields, sizeof fields)) return 0;
  const std::uint64_t imageSeeker = le32(fields + 5);
  const std::uint32_t sectionCount = le32(fields + 13);
  if (imageSeeker < kSmallestImageSeeker || sectionCount > kMaxSections) return 0;
  std::uint64_t end = 0;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    std::uint8_t record[kSectionRecordSize];
    if (!walk.read(record, sizeof record) || record[0] != i) return 0;
    const std::uint64_t sectionEnd = static_cast<std::uint64_t>(le32(record + 1)) + le32(record + 5);
    if (sectionEnd > end) end = sectionEnd;
  }
  if (end <= imageSeeker) {
    std::uint8_t length[4];
    if (!walk.seek(imageSeeker + kImageLengthOffset) || !walk.read(length, sizeof length)) return 0;
    end = le32(length) + imageSeeker + kImageFrame;
  }
  return end <= kLargestDrawing ? end : 0;
}

// DXF: the start of the text form, or the banner of the binary form.
constexpr char kDxfText[] = "  0\r\nSECTION\r\n";
constexpr char kDxfBinary[] = "AutoCAD Binary DXF\r\n\x1A";  // and its terminating zero
constexpr std::uint32_t kDxfHeader = 22;
constexpr std::uint8_t kDxfTextEnd[] = {'E', 'O', 'F', '\r', '\n'};
constexpr std::uint8_t kDxfBinaryEnd[] = {'E', 'O', 'F', 0, 0};
constexpr std::uint32_t kDxfEndLength = sizeof kDxfTextEnd;
static_assert(sizeof kDxfBinaryEnd == kDxfEndLength);

bool isDxfText(const std::uint8_t* p) { return hasText(p, kDxfText); }
bool isDxfBinary(const std::uint8_t* p) { return std::memcmp(p, kDxfBinary, sizeof kDxfBinary) == 0; }

// CADLink: two 32-bit ids, and at 14 the offset (with a second field added) of the "Cadlink" text.
constexpr std::uint32_t kCadLinkId = 0x00010000;
constexpr std::uint32_t kCadLinkVersion = 0x20200001;
constexpr std::uint32_t kCadLinkOffsetField = 14;
constexpr std::uint32_t kCadLinkCheckedOffsetLimit = 0x10000;  // the check wants it below
constexpr std::uint32_t kCadLinkMaxOffset = 0x10000;
constexpr std::uint32_t kCadLinkMaxOffsetAddition = 256;
constexpr std::uint8_t kCadLinkEnd[] = {0x68, 0x24, 0x31, 0xA5, 0xA5, 0x31, 0x24, 0x68};

}  // namespace

SIGPROBE_CHECK(checkDwg) {
  *startOffset = 0;
  return length >= 8 && isDwgHeader(bytes);
}

SIGPROBE_PROCESSOR(processDwg) {
  FileWalk walk(reader);
  std::uint8_t header[8];
  if (!walk.read(header, sizeof header) || !isDwgHeader(header)) return false;
  const bool locatedSections = header[4] == '1' && header[5] > '1';
  return walk.finish(result, locatedSections ? locatedDrawingEnd(walk) : kFixedSize);
}

SIGPROBE_CHECK(checkDxf) {
  *startOffset = 0;
  return length >= kDxfHeader && (isDxfText(bytes) || isDxfBinary(bytes));
}

SIGPROBE_PROCESSOR(processDxf) {
  FileWalk walk(reader);
  std::uint8_t header[kDxfHeader];
  if (!walk.read(header, sizeof header)) return false;
  const std::uint8_t* endMark = isDxfText(header)     ? kDxfTextEnd
                                : isDxfBinary(header) ? kDxfBinaryEnd
                                                      : nullptr;
  if (!endMark || !walk.find(endMark, kDxfEndLength, kLargestDrawing)) return false;
  return walk.finish(result, walk.position() + kDxfEndLength);
}

SIGPROBE_CHECK(checkCadLink) {
  *startOffset = 0;
  return length > 17 && le32(bytes) == kCadLinkId && le32(bytes + 4) == kCadLinkVersion &&
         le32(bytes + kCadLinkOffsetField) < kCadLinkCheckedOffsetLimit;
}

SIGPROBE_PROCESSOR(processCadLink) {
  FileWalk walk(reader);
  std::uint8_t fields[8];
  if (!walk.seek(kCadLinkOffsetField) || !walk.read(fields, sizeof fields)) return false;
  const std::uint32_t offset = le32(fields);
  const std::uint32_t addition = le32(fields + 4);
  if (offset > kCadLinkMaxOffset || addition > kCadLinkMaxOffsetAddition) return false;
  std::uint8_t name[7];
  if (!walk.seek(static_cast<std::uint64_t>(offset) + addition) || !walk.read(name, sizeof name) ||
      !hasText(name, "Cadlink"))
    return false;
  if (!walk.find(kCadLinkEnd, sizeof kCadLinkEnd, kLargestDrawing))
    return walk.finish(result, kFixedSize);
  return walk.finish(result, walk.position() + sizeof kCadLinkEnd);
}

}  // namespace sigprobe
