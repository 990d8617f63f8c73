// ASF, WMA and WMV: one container, told apart by the codecs its Codec List Object names. The
// header's objects are walked until the File Properties Object (which gives the file's size) and
// the Codec List Object were both seen.
#include <cstdint>
#include <limits>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

using Guid = std::uint8_t[16];

// The GUIDs in their stored byte order.
constexpr Guid kHeaderObject = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr Guid kFilePropertiesObject = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                        0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
constexpr Guid kCodecListObject = {0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                   0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};

constexpr std::uint32_t kHeaderLength = 30;  // GUID, size, object count, 2 reserved bytes
constexpr std::uint32_t kObjectHeaderLength = 24;  // GUID, size
constexpr std::uint64_t kMaxHeaderSize = 16u << 20;
constexpr std::uint32_t kMaxCodecEntries = 31;
constexpr std::uint16_t kMaxCodecType = 10;
constexpr std::uint16_t kVideoCodecType = 1;
// Codec names are told apart by their first 20 characters, of which 19 are compared.
constexpr std::uint16_t kComparedNameChars = 20;
constexpr char kAudioCodecName[] = "Windows Media Audio";
constexpr char kVideoCodecName[] = "Windows Media Video";

bool isGuid(const std::uint8_t* bytes, const Guid& guid) {
  for (std::size_t i = 0; i < sizeof(Guid); ++i)
    if (bytes[i] != guid[i]) return false;
  return true;
}

// What the header says about the file.
struct AsfHeader {
  bool hasFileSize = false;
  std::uint64_t fileSize = 0;
  bool sawCodecList = false;
  bool hasAudioCodec = false;  // a codec named "Windows Media Audio ..."
  bool hasVideoCodec = false;  // a codec named "Windows Media Video ..."
  bool hasVideoEntry = false;  // an entry of the video type, whatever its name
};

// The first characters of a UTF-16 codec name against a name in ASCII, ignoring case.
template <std::size_t N>
bool startsWithName(const std::uint8_t* utf16, const char (&name)[N]) {
  char narrow[N - 1];
  for (std::size_t i = 0; i < N - 1; ++i) {
    const std::uint16_t c = le16(utf16 + 2 * i);
    narrow[i] = c < 0x80 ? static_cast<char>(c) : '\0';
  }
  return hasTextNoCase(reinterpret_cast<const std::uint8_t*>(narrow), name, N - 1);
}

// One entry: type, name, description and information, each text skipped by its length.
bool readCodecEntry(FileWalk& walk, AsfHeader& header) {
  std::uint8_t fields[4];
  if (!walk.read(fields, sizeof fields)) return false;
  const std::uint16_t type = le16(fields);
  const std::uint16_t nameChars = le16(fields + 2);
  if (type > kMaxCodecType) return false;
  if (type == kVideoCodecType) header.hasVideoEntry = true;
  std::uint64_t unreadNameChars = nameChars;
  if (nameChars >= kComparedNameChars) {
    std::uint8_t name[2 * kComparedNameChars];
    if (!walk.read(name, sizeof name)) return false;
    if (startsWithName(name, kAudioCodecName)) header.hasAudioCodec = true;
    if (startsWithName(name, kVideoCodecName)) header.hasVideoCodec = true;
    unreadNameChars -= kComparedNameChars;
  }
  if (!walk.skip(2 * unreadNameChars)) return false;
  std::uint8_t length[2];
  if (!walk.read(length, sizeof length) || !walk.skip(2 * std::uint64_t{le16(length)}))
    return false;
  return walk.read(length, sizeof length) && walk.skip(le16(length));
}

// The Codec List Object from the byte after its size: a reserved GUID, the entry count, the
// entries.
bool readCodecList(FileWalk& walk, AsfHeader& header) {
  std::uint8_t fields[sizeof(Guid) + 4];
  if (!walk.read(fields, sizeof fields)) return false;
  const std::uint32_t entries = le32(fields + sizeof(Guid));
  if (entries < 1 || entries > kMaxCodecEntries) return false;
  for (std::uint32_t i = 0; i < entries; ++i)
    if (!readCodecEntry(walk, header)) return false;
  header.sawCodecList = true;
  return true;
}

// The File Properties Object from the byte after its size: the file id, then the file size.
bool readFileProperties(FileWalk& walk, AsfHeader& header) {
  std::uint8_t fields[sizeof(Guid) + 8];
  if (!walk.read(fields, sizeof fields)) return false;
  header.fileSize = le64(fields + sizeof(Guid));
  header.hasFileSize = true;
  return true;
}

bool readHeader(FileWalk& walk, AsfHeader& header) {
  std::uint8_t fields[kHeaderLength];
  if (!walk.read(fields, sizeof fields) || !isGuid(fields, kHeaderObject)) return false;
  const std::uint64_t headerSize = le64(fields + 16);
  if (headerSize <= kObjectHeaderLength || headerSize > kMaxHeaderSize) return false;
  const std::uint32_t objects = le32(fields + 24);
  std::uint64_t next = kHeaderLength;
  for (std::uint32_t i = 0; i < objects && !(header.hasFileSize && header.sawCodecList); ++i) {
    std::uint8_t object[kObjectHeaderLength];
    if (!walk.seek(next) || !walk.read(object, sizeof object)) return false;
    const std::uint64_t size = le64(object + 16);
    if (size < kObjectHeaderLength) return false;
    // An end past every offset is refused by the next seek.
    next = size > std::numeric_limits<std::uint64_t>::max() - next
               ? std::numeric_limits<std::uint64_t>::max()
               : next + size;
    if (isGuid(object, kFilePropertiesObject) && !readFileProperties(walk, header)) return false;
    if (isGuid(object, kCodecListObject) && !readCodecList(walk, header)) return false;
  }
  return header.hasFileSize;
}

enum class AsfKind { kAsf, kWma, kWmv };

bool isKind(const AsfHeader& header, AsfKind kind) {
  switch (kind) {
    case AsfKind::kWma:
      return header.hasAudioCodec && !header.hasVideoEntry;
    case AsfKind::kWmv:
      return header.hasVideoCodec;
    case AsfKind::kAsf:
      return !header.hasVideoCodec && !(header.hasAudioCodec && !header.hasVideoEntry);
  }
  return false;
}

bool processKind(ScanReader* reader, ScanResult* result, AsfKind kind) {
  FileWalk walk(reader);
  AsfHeader header;
  if (!readHeader(walk, header) || !isKind(header, kind)) return false;
  return walk.finish(result, header.fileSize);
}

}  // namespace

SIGPROBE_CHECK(checkAsf) {
  *startOffset = 0;
  return length >= sizeof(Guid) && isGuid(bytes, kHeaderObject);
}

SIGPROBE_PROCESSOR(processAsf) { return processKind(reader, result, AsfKind::kAsf); }
SIGPROBE_PROCESSOR(processWma) { return processKind(reader, result, AsfKind::kWma); }
SIGPROBE_PROCESSOR(processWmv) { return processKind(reader, result, AsfKind::kWmv); }

}  // namespace sigprobe
