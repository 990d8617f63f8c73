#pragma once
// What every processor uses to walk a candidate file: exact reads, seeks and searches through the
// host's reader, served from a window of the file so that a walk of many small fields costs a
// few large reads, and the final hand-over of the file's extent to the result.
#include <cstdint>
#include <cstring>
#include <memory>

#include "sigprobe/SigProbe.h"

namespace sigprobe {

class FileWalk {
 public:
  explicit FileWalk(ScanReader* reader);

  // Bytes from the file's start to the end of the searched area.
  std::uint64_t available() const { return available_; }
  std::uint64_t position() const { return position_; }

  // Reads exactly `count` bytes at the position and advances it; false (position unspecified)
  // when fewer are there.
  bool read(void* buffer, std::uint32_t count);
  // Moves to `offset`; false when it lies beyond the available bytes.
  bool seek(std::uint64_t offset);
  // Moves `count` bytes on; false when that passes the available bytes.
  bool skip(std::uint64_t count);
  // The host's search for `pattern` from the position over at most `limit` bytes: found, the
  // position is the match's offset; not found, the position stays.
  bool find(const void* pattern, std::uint32_t length, std::uint64_t limit);

  // Sets the result's size and hands it bytes 0 to size - 1; false for a size of 0 or when the
  // hand-over fails.
  bool finish(ScanResult* result, std::uint64_t size);

 private:
  bool fill(std::uint32_t wanted);

  ScanReader* reader_;
  std::uint64_t available_ = 0;
  std::uint64_t position_ = 0;
  // The window: bytes windowStart_ ... windowStart_ + windowLength_ - 1 of the file.
  std::unique_ptr<std::uint8_t[]> window_;
  std::uint64_t windowStart_ = 0;
  std::uint32_t windowLength_ = 0;
  std::uint32_t fills_ = 0;
};

// Fields of a buffer, by byte order.
inline std::uint16_t le16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint16_t be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t le32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline std::uint64_t le64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(le32(p)) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}
inline std::uint64_t be64(const std::uint8_t* p) {
  return (static_cast<std::uint64_t>(be32(p)) << 32) | static_cast<std::uint64_t>(be32(p + 4));
}
// 16- and 32-bit fields in the byte order a file declares.
inline std::uint16_t get16(const std::uint8_t* p, bool bigEndian) {
  return bigEndian ? be16(p) : le16(p);
}
inline std::uint32_t get32(const std::uint8_t* p, bool bigEndian) {
  return bigEndian ? be32(p) : le32(p);
}

// True when `length` bytes at `p` are `text` (its characters, without the terminating zero).
template <std::size_t N>
inline bool hasText(const std::uint8_t* p, const char (&text)[N]) {
  return std::memcmp(p, text, N - 1) == 0;
}
// The same, ignoring the case of ASCII letters.
bool hasTextNoCase(const std::uint8_t* p, const char* text, std::size_t length);

}  // namespace sigprobe
