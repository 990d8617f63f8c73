// Containers that state their own length: RIFF forms (AVI, WAV, CorelDraw, RIFF MIDI), AIFF,
// and the RIFX files of Macromedia Director and Adobe After Effects. Each begins with a 4-byte
// signature, a 32-bit length of what follows the length field, and a 4-byte form type; the file
// is the length plus those first 8 bytes. Standard MIDI files are a chain of chunks instead.
#include <cstdint>
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

// The bytes before the length field's end: the signature and the length itself.
constexpr std::uint64_t kLengthFieldEnd = 8;
// The signature, the length and a 4-byte form type.
constexpr std::uint32_t kFullHeaderLength = 12;

struct Container {
  const char* signature;  // 4 bytes
  const char* form;       // what the form type at offset 8 begins with
  std::uint32_t formLength;
  bool bigEndian;
};

constexpr Container kAvi{"RIFF", "AVI ", 4, false};
constexpr Container kWave{"RIFF", "WAVE", 4, false};
constexpr Container kAiffForm{"FORM", "AIFF", 4, true};
// CorelDraw's form type is "CDR" and a version character.
constexpr Container kCorelDraw{"RIFF", "CDR", 3, false};
constexpr Container kRiffMidi{"RIFF", "RMID", 4, false};

std::uint32_t headerLength(const Container& c) { return 8 + c.formLength; }

bool hasHeader(const std::uint8_t* bytes, std::uint32_t length, const Container& c) {
  return length >= headerLength(c) && std::memcmp(bytes, c.signature, 4) == 0 &&
         std::memcmp(bytes + 8, c.form, c.formLength) == 0;
}

// Reads the header at the file's start and sizes the file by its length field.
bool sizeByLength(FileWalk& walk, ScanResult* result, const Container& c) {
  std::uint8_t header[kFullHeaderLength];
  if (!walk.seek(0) || !walk.read(header, headerLength(c))) return false;
  if (!hasHeader(header, headerLength(c), c)) return false;
  return walk.finish(result, get32(header + 4, c.bigEndian) + kLengthFieldEnd);
}

bool processContainer(ScanReader* reader, ScanResult* result, const Container& c) {
  FileWalk walk(reader);
  return sizeByLength(walk, result, c);
}

// RIFX files keep their fields big-endian; "XFIR" is the same file written little-endian, whose
// four-character codes then read backwards. The form type is compared as read in the file's
// byte order, so "MV93" matches both "MV93" in a RIFX file and "39VM" in an XFIR one.
bool processRifx(ScanReader* reader, ScanResult* result, const char* form,
                 std::uint32_t formLength) {
  FileWalk walk(reader);
  std::uint8_t header[kFullHeaderLength];
  if (!walk.read(header, kFullHeaderLength)) return false;
  bool bigEndian = false;
  if (hasText(header, "RIFX")) {
    bigEndian = true;
  } else if (!hasText(header, "XFIR")) {
    return false;
  }
  const std::uint32_t formType = get32(header + 8, bigEndian);
  const std::uint8_t code[4] = {
      static_cast<std::uint8_t>(formType >> 24), static_cast<std::uint8_t>(formType >> 16),
      static_cast<std::uint8_t>(formType >> 8), static_cast<std::uint8_t>(formType)};
  if (std::memcmp(code, form, formLength) != 0) return false;
  return walk.finish(result, get32(header + 4, bigEndian) + kLengthFieldEnd);
}

// A standard MIDI file's tracks follow its "MThd" chunk; a track is counted only up to the
// 16-bit track count that the header can state.
constexpr std::uint32_t kMaxTracks = 0xFFFF;

bool processStandardMidi(FileWalk& walk, ScanResult* result) {
  std::uint32_t tracks = 0;
  std::uint64_t end = 0;
  std::uint8_t field[4];
  // From the header chunk's length field: each round skips one chunk and reads the next id; the
  // end of the searched area after a chunk ends the file too.
  for (;;) {
    if (!walk.read(field, 4) || !walk.skip(be32(field))) return false;
    end = walk.position();
    if (tracks == kMaxTracks || !walk.read(field, 4) || !hasText(field, "MTrk")) break;
    ++tracks;
  }
  if (tracks == 0) return false;
  return walk.finish(result, end);
}

}  // namespace

SIGPROBE_CHECK(checkAvi) {
  *startOffset = 0;
  return hasHeader(bytes, length, kAvi);
}

SIGPROBE_PROCESSOR(processAvi) { return processContainer(reader, result, kAvi); }

SIGPROBE_CHECK(checkWav) {
  *startOffset = 0;
  return hasHeader(bytes, length, kWave);
}

SIGPROBE_PROCESSOR(processWav) { return processContainer(reader, result, kWave); }

SIGPROBE_CHECK(checkAiff) {
  *startOffset = 0;
  return hasHeader(bytes, length, kAiffForm);
}

SIGPROBE_PROCESSOR(processAiff) { return processContainer(reader, result, kAiffForm); }

SIGPROBE_CHECK(checkCdr) {
  *startOffset = 0;
  return hasHeader(bytes, length, kCorelDraw);
}

SIGPROBE_PROCESSOR(processCdr) { return processContainer(reader, result, kCorelDraw); }

SIGPROBE_CHECK(checkRifx) {
  *startOffset = 0;
  return length >= 4 && (hasText(bytes, "RIFX") || hasText(bytes, "XFIR"));
}

SIGPROBE_PROCESSOR(processMacromediaDir) { return processRifx(reader, result, "MV", 2); }
SIGPROBE_PROCESSOR(processMacromediaDcr) { return processRifx(reader, result, "FGDM", 4); }
SIGPROBE_PROCESSOR(processMacromediaCst) { return processRifx(reader, result, "MC", 2); }
SIGPROBE_PROCESSOR(processMacromediaCct) { return processRifx(reader, result, "FGDC", 4); }
SIGPROBE_PROCESSOR(processAep) { return processRifx(reader, result, "Egg!", 4); }

SIGPROBE_CHECK(checkMidi) {
  *startOffset = 0;
  return length >= 12 && (hasText(bytes, "MThd") || hasHeader(bytes, length, kRiffMidi));
}

SIGPROBE_PROCESSOR(processMidi) {
  FileWalk walk(reader);
  std::uint8_t signature[4];
  if (!walk.read(signature, 4)) return false;
  if (hasText(signature, "MThd")) return processStandardMidi(walk, result);
  return sizeByLength(walk, result, kRiffMidi);
}

}  // namespace sigprobe
