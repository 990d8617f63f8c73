// ZIP archives: recognised by their first local file header and sized by walking their records
// (local file headers with their data, data descriptors, the central directory and its end
// record) up to the last record that is there in full.
#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034B50;     // "PK" 03 04
constexpr std::uint32_t kCentralHeader = 0x02014B50;   // "PK" 01 02
constexpr std::uint32_t kEndOfDirectory = 0x06054B50;  // "PK" 05 06
constexpr std::uint32_t kDataDescriptor = 0x08074B50;  // "PK" 07 08

constexpr std::uint8_t kDataDescriptorSignature[] = {'P', 'K', 7, 8};
// How far a local header's data may run before its data descriptor must have been seen.
constexpr std::uint64_t kDataDescriptorReach = 0xA00000;
constexpr std::uint32_t kDataDescriptorSize = 16;
// General-purpose flag bit 3: sizes and CRC follow the data in a data descriptor.
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
// Every record is at least 4 bytes, so the available bytes bound the walk; this caps it anyway.
constexpr std::uint32_t kMaxRecords = 0x100000;

// A local file header after its signature: moves past its name, extra field and data (or up to
// the end of its data descriptor). False when the record is not there in full.
bool skipLocalFile(FileWalk& walk) {
  std::uint8_t header[26];
  if (!walk.read(header, sizeof header)) return false;
  if (le16(header + 2) & kFlagDataDescriptor) {
    if (!walk.find(kDataDescriptorSignature, sizeof kDataDescriptorSignature,
                   kDataDescriptorReach))
      return false;
    return walk.skip(kDataDescriptorSize);
  }
  const std::uint64_t compressedSize = le32(header + 14);
  const std::uint64_t nameLength = le16(header + 22);
  const std::uint64_t extraLength = le16(header + 24);
  return walk.skip(compressedSize + nameLength + extraLength);
}

// A central directory header after its signature.
bool skipCentralHeader(FileWalk& walk) {
  std::uint8_t header[42];
  if (!walk.read(header, sizeof header)) return false;
  const std::uint64_t nameLength = le16(header + 24);
  const std::uint64_t extraLength = le16(header + 26);
  const std::uint64_t commentLength = le16(header + 28);
  return walk.skip(nameLength + extraLength + commentLength);
}

// The end of central directory record after its signature.
bool skipEndOfDirectory(FileWalk& walk) {
  std::uint8_t record[18];
  if (!walk.read(record, sizeof record)) return false;
  return walk.skip(le16(record + 16));
}

}  // namespace

SIGPROBE_CHECK(checkZip) {
  *startOffset = 0;
  return length >= 4 && le32(bytes) == kLocalHeader;
}

SIGPROBE_PROCESSOR(processZip) {
  FileWalk walk(reader);
  std::uint64_t end = 0;
  bool centralSeen = false;
  for (std::uint32_t record = 0; record < kMaxRecords; ++record) {
    std::uint8_t signatureBytes[4];
    if (!walk.read(signatureBytes, sizeof signatureBytes)) break;
    const std::uint32_t signature = le32(signatureBytes);
    if (record == 0 && signature != kLocalHeader && signature != kEndOfDirectory) return false;
    if (centralSeen && (signature == kLocalHeader || signature == kDataDescriptor)) break;

    bool complete = false;
    if (signature == kLocalHeader) {
      complete = skipLocalFile(walk);
    } else if (signature == kDataDescriptor) {
      complete = walk.skip(kDataDescriptorSize - 4);
    } else if (signature == kCentralHeader) {
      centralSeen = true;
      complete = skipCentralHeader(walk);
    } else if (signature == kEndOfDirectory) {
      complete = skipEndOfDirectory(walk);
    }
    if (!complete) break;
    end = walk.position();
  }
  return walk.finish(result, end);
}

}  // namespace sigprobe
