// Documents that are text: RTF, and HTML, XML and Eudora mailboxes. Nothing in them states
// their length, so they are sized by a scan that runs while the bytes look like text, up to a
// cap. RTF may hold binary runs ("\binN "), which the scan passes over unread.
#include <algorithm>
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kTextBlockSize = 4096;
constexpr std::uint64_t kRtfTextLimit = 409600;
constexpr std::uint64_t kPlainTextLimit = 204800;

// Tab, line feed, carriage return and every byte from the space up.
bool isTextByte(std::uint8_t c) { return c >= 32 || c == '\t' || c == '\n' || c == '\r'; }

// Follows the bytes of an RTF text for the control word "\bin" with up to three digits and a
// space, after which that many bytes are binary.
class BinaryRunMarker {
 public:
  // Takes the next byte; the count of binary bytes that follow it (0 when none do).
  std::uint32_t next(std::uint8_t c) {
    static constexpr char kWord[] = "\\bin";
    if (matched_ < kWordLength) {
      matched_ = c == static_cast<std::uint8_t>(kWord[matched_]) ? matched_ + 1 : startOf(c);
      return 0;
    }
    if (c >= '0' && c <= '9' && digits_ < kMaxDigits) {
      count_ = count_ * 10 + (c - '0');
      ++digits_;
      return 0;
    }
    const std::uint32_t binary = c == ' ' ? count_ : 0;
    matched_ = startOf(c);
    digits_ = 0;
    count_ = 0;
    return binary;
  }

 private:
  static constexpr unsigned kWordLength = 4;
  static constexpr unsigned kMaxDigits = 3;
  static unsigned startOf(std::uint8_t c) { return c == '\\' ? 1 : 0; }

  unsigned matched_ = 0;  // characters of "\bin" seen
  unsigned digits_ = 0;
  std::uint32_t count_ = 0;
};

// The length of the text at the file's start: up to the first byte that is not text, the end of
// the bytes, or `limit`, a multiple of the block size.
std::uint64_t textLength(FileWalk& walk, std::uint64_t limit, bool skipBinaryRuns) {
  std::uint8_t block[kTextBlockSize];
  BinaryRunMarker marker;
  std::uint32_t binaryLeft = 0;
  while (walk.position() < limit) {
    const std::uint64_t start = walk.position();
    const auto length = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(kTextBlockSize, walk.available() - start));
    if (length == 0) break;
    if (!walk.read(block, length)) return start;
    std::uint32_t i = 0;
    while (i < length) {
      if (binaryLeft > 0) {
        const std::uint32_t passed = std::min(binaryLeft, length - i);
        binaryLeft -= passed;
        i += passed;
        continue;
      }
      if (!isTextByte(block[i])) return start + i;
      if (skipBinaryRuns) binaryLeft = marker.next(block[i]);
      ++i;
    }
  }
  return walk.position();
}

bool processText(ScanReader* reader, ScanResult* result, std::uint64_t limit, bool skipBinaryRuns) {
  FileWalk walk(reader);
  return walk.finish(result, textLength(walk, limit, skipBinaryRuns));
}

// The top bit of each byte of `word` that is above 32: adding 0x5F to a byte below 0x80 sets its
// top bit exactly when the byte is above 32, and the top bits of the word itself catch the rest.
std::uint64_t aboveBlank(std::uint64_t word) {
  return ((word + 0x5F5F5F5F5F5F5F5Full) | word) & 0x8080808080808080ull;
}

// The first byte after leading blanks and control bytes. Zero-filled clusters are common in free
// space, so 32 bytes are passed over at a time.
std::uint32_t firstMarkup(const std::uint8_t* bytes, std::uint32_t length) {
  std::uint32_t i = 0;
  for (std::uint64_t w[4]; length - i >= sizeof w; i += sizeof w) {
    std::memcpy(w, bytes + i, sizeof w);
    if (aboveBlank(w[0]) | aboveBlank(w[1]) | aboveBlank(w[2]) | aboveBlank(w[3])) break;
  }
  while (i < length && bytes[i] <= ' ') ++i;
  return i;
}

// True when the text after the leading blanks starts with one of `openings`, in any case.
template <std::size_t N>
bool opensWith(const std::uint8_t* bytes, std::uint32_t length, const char* const (&openings)[N]) {
  const std::uint32_t at = firstMarkup(bytes, length);
  if (at == length || bytes[at] != '<') return false;
  for (const char* opening : openings) {
    const std::size_t size = std::strlen(opening);
    if (length - at >= size && hasTextNoCase(bytes + at, opening, size)) return true;
  }
  return false;
}

}  // namespace

SIGPROBE_CHECK(checkRtf) {
  *startOffset = 0;
  return length >= 5 && hasText(bytes, "{\\rtf");
}

SIGPROBE_PROCESSOR(processRtf) { return processText(reader, result, kRtfTextLimit, true); }

SIGPROBE_CHECK(checkHtml) {
  *startOffset = 0;
  static constexpr const char* kOpenings[] = {"<html>", "<!doctype "};
  return length > 9 && opensWith(bytes, length, kOpenings);
}

SIGPROBE_CHECK(checkXml) {
  *startOffset = 0;
  static constexpr const char* kOpenings[] = {"<?xml", "<schema "};
  return length > 9 && opensWith(bytes, length, kOpenings);
}

SIGPROBE_CHECK(checkMailbox) {
  *startOffset = 0;
  return length > 4 && hasText(bytes, "From ");
}

SIGPROBE_PROCESSOR(processPlainText) { return processText(reader, result, kPlainTextLimit, false); }

}  // namespace sigprobe
