// PDF documents. A PDF's length is stated nowhere reliable at its start, and a file updated in
// place holds several ends, so the file is scanned for its keywords: each object, cross-reference
// table, trailer and end-of-file comment moves the end mark on. The scan stops at a control byte
// outside any object (binary data lives only in streams, inside objects) or when no keyword has
// come for a long stretch.
#include <algorithm>
#include <cstring>

#include "sigprobe/FileWalk.h"
#include "sigprobe/Formats.h"

namespace sigprobe {

namespace {

constexpr std::uint32_t kBlockSize = 4096;
// Bytes read past the end mark after which the scan gives up, and what it adds to the mark then.
constexpr std::uint64_t kMaxReadPastMark = 0xA00000;
constexpr std::uint64_t kGiveUpAllowance = 0x100000;
constexpr std::uint32_t kMinTokenLength = 3;
// "endobj" and "%%EOF" move the end mark this far past their start: past "endobj", and past
// "%%EOF" and its line end.
constexpr std::uint64_t kClosingMarkLength = 6;
// The longest keyword compared whole, "startxref".
constexpr std::uint32_t kTokenHeadLength = 9;

bool isTokenByte(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '%';
}

bool isControlByte(std::uint8_t c) { return c <= 0x08 || (c >= 0x0E && c <= 0x1F); }

// The keyword scan over the file's bytes, fed in order. Tokens are runs of at least three
// letters or "%".
class PdfScan {
 public:
  // Takes the byte at `offset`; false when the file ends there (its size is then size()).
  bool next(std::uint8_t c, std::uint64_t offset) {
    if (isTokenByte(c)) {
      if (runLength_ == 0) runStart_ = offset;
      if (runLength_ < kTokenHeadLength) head_[runLength_] = c;
      if (runLength_ <= kTokenHeadLength) ++runLength_;  // longer runs stop counting here
      return true;
    }
    endRun(offset);
    if (insideObject_ || !isControlByte(c)) return true;
    size_ = lastWasEndOfFile_ ? endMark_ : searchStart_;
    return false;
  }

  // The bytes ended at `offset`.
  void endOfBytes(std::uint64_t offset) {
    endRun(offset);
    size_ = endMark_;
  }

  std::uint64_t endMark() const { return endMark_; }
  std::uint64_t size() const { return size_; }

 private:
  void endRun(std::uint64_t offset) {
    if (runLength_ >= kMinTokenLength) {
      takeToken();
      searchStart_ = offset;
    }
    runLength_ = 0;
  }

  template <std::size_t N>
  bool tokenIs(const char (&word)[N]) const {
    return runLength_ == N - 1 && std::memcmp(head_, word, N - 1) == 0;
  }

  // Inside an object only its end counts: anything may stand in its streams.
  void takeToken() {
    if (tokenIs("endobj")) {
      insideObject_ = false;
      mark(runStart_ + kClosingMarkLength, false);
    } else if (insideObject_) {
      return;
    } else if (tokenIs("obj")) {
      insideObject_ = true;
      mark(runStart_, false);
    } else if (tokenIs("xref") || tokenIs("trailer") || tokenIs("startxref")) {
      mark(runStart_, false);
    } else if (runLength_ >= 5 && hasTextNoCase(head_, "%%EOF", 5)) {
      mark(runStart_ + kClosingMarkLength, true);
    }
  }

  void mark(std::uint64_t at, bool endOfFile) {
    endMark_ = at;
    lastWasEndOfFile_ = endOfFile;
  }

  std::uint64_t endMark_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t searchStart_ = 0;  // where the look for the next token began
  bool insideObject_ = false;
  bool lastWasEndOfFile_ = false;  // the last keyword was "%%EOF"
  std::uint64_t runStart_ = 0;
  std::uint32_t runLength_ = 0;
  std::uint8_t head_[kTokenHeadLength] = {};
};

}  // namespace

SIGPROBE_CHECK(checkPdf) {
  *startOffset = 0;
  return length >= 5 && hasText(bytes, "%PDF-");
}

SIGPROBE_PROCESSOR(processPdf) {
  FileWalk walk(reader);
  PdfScan scan;
  std::uint8_t block[kBlockSize];
  while (walk.position() < walk.available()) {
    const std::uint64_t start = walk.position();
    const auto length =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockSize, walk.available() - start));
    if (!walk.read(block, length)) return false;
    for (std::uint32_t i = 0; i < length; ++i)
      if (!scan.next(block[i], start + i)) return walk.finish(result, scan.size());
    if (walk.position() > scan.endMark() && walk.position() - scan.endMark() > kMaxReadPastMark)
      return walk.finish(result, scan.endMark() + kGiveUpAllowance);
  }
  scan.endOfBytes(walk.position());
  return walk.finish(result, scan.size());
}

}  // namespace sigprobe
