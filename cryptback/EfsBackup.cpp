/*
 * Parses a backup in one forward pass through a Parser that holds the read position pos_ and fills
 * the caller's EfsBackup. It reads the fixed header and key stream header, then one key data
 * block, then a run of blocks. A block tagged "NTFS" opens a new stream; one tagged "GURE" appends
 * a data segment to the current stream. Every read goes through fetch, which bounds it by the
 * declared size before calling the reader, and every refusal goes through fail, which stores the
 * reason in the caller's string. Segments are recorded only as positions; their data is not read
 * here.
 */
#include "cryptback/EfsBackup.h"

#include <array>
#include <cstring>

#include "base/Endian.h"

namespace bravik::cryptback {

namespace {

constexpr std::uint32_t kHeaderBytes = 20;
constexpr std::uint32_t kKeyHeaderBytes = 30;
constexpr std::uint32_t kBlockHeadBytes = 16;    // length, tag, zero
constexpr std::uint32_t kSegmentHeadBytes = 48;  // the fields up to the padded size
// A segment carries at most this many bytes of stream data.
constexpr std::uint32_t kSegmentBytes = 0x10000;
// A segment's padded size is a multiple of this and exceeds its data size by less than it.
constexpr std::uint32_t kAlign = 512;

// A 4-character tag as UTF-16LE.
bool tagIs(const std::uint8_t* at, const char* tag) {
  // Each character is compared as an ASCII low byte followed by a zero high byte.
  for (int i = 0; i < 4; ++i)
    if (at[2 * i] != static_cast<std::uint8_t>(tag[i]) || at[2 * i + 1] != 0) return false;
  return true;
}

class Parser {
 public:
  Parser(std::uint64_t size, const BackupReader& read, EfsBackup& backup, std::string& error)
      : size_(size), read_(read), backup_(backup), error_(error) {}

  bool run() {
    // The file header and the key stream header are read together in one 50-byte fetch.
    std::array<std::uint8_t, kHeaderBytes + kKeyHeaderBytes> head{};
    if (!fetch(0, head.data(), head.size(), "the header")) return false;
    // The first word must be 0x100 and the tag at offset 4 must be "ROBS".
    if (le32(head.data()) != 0x100 || !tagIs(head.data() + 4, "ROBS")) return fail("the header is not a backup's");
    const std::uint8_t* key = head.data() + kHeaderBytes;
    if (le32(key) != kKeyHeaderBytes || !tagIs(key + 4, "NTFS") || le32(key + 24) != 2 || le16(key + 28) != 0x1910)
      return fail("the key stream header is damaged");
    // pos_ starts after the two fixed headers, at the key data block.
    pos_ = kHeaderBytes + kKeyHeaderBytes;
    if (!readMetadata()) return false;
    // Every pass consumes at least one block header of the bytes that remain.
    while (pos_ < size_) {
      std::uint8_t block[kBlockHeadBytes];
      if (!fetch(pos_, block, sizeof block, "a block header")) return false;
      if (tagIs(block + 4, "NTFS")) {
        if (!readStreamHeader(le32(block))) return false;
      } else if (tagIs(block + 4, "GURE")) {
        if (!readSegment(le32(block))) return false;
      } else {
        return fail("a block has an unknown tag");
      }
    }
    // The last stream must also have received a segment before the backup ends.
    return finishStream();
  }

 private:
  bool fail(const std::string& why) {
    error_ = why;
    return false;
  }

  bool fetch(std::uint64_t at, void* out, std::size_t length, const char* what) {
    // `at` is checked first, so `size_ - at` cannot wrap and `at + length` is never computed.
    if (at > size_ || length > size_ - at) return fail(std::string("the backup ends inside ") + what);
    if (!read_(at, out, length)) return fail(std::string("cannot read ") + what);
    return true;
  }

  bool readMetadata() {
    std::uint8_t block[kBlockHeadBytes];
    if (!fetch(pos_, block, sizeof block, "the key data")) return false;
    const std::uint32_t length = le32(block);
    // A length of at least 20 leaves room for the metadata's own 4-byte length field.
    if (!tagIs(block + 4, "GURE") || length < kBlockHeadBytes + 4) return fail("the key data block is damaged");
    const std::uint32_t bytes = length - kBlockHeadBytes;
    // The length is capped before resize, so a damaged block length cannot force a huge
    // allocation.
    if (bytes > kMaxMetadata) return fail("the key data is too long");
    backup_.metadata.resize(bytes);
    if (!fetch(pos_ + kBlockHeadBytes, backup_.metadata.data(), bytes, "the key data")) return false;
    // The $EFS attribute begins with its own length.
    if (le32(backup_.metadata.data()) != bytes) return fail("the key data's length does not match its block");
    // pos_ advances over the whole block, its 16-byte head included.
    pos_ += length;
    return true;
  }

  bool readStreamHeader(std::uint32_t length) {
    // Before a new stream opens, the previous stream must hold data.
    if (!finishStream()) return false;
    if (backup_.streams.size() >= kMaxStreams) return fail("too many streams");
    // Allows an even length from 42 to 552: 28 bytes of fixed fields plus a name of 7 to 262
    // UTF-16 units. The upper bound equals the size of `header`, so fetch cannot overrun it.
    if (length < 42 || length % 2 != 0 || length > 42 + 2 * 255) return fail("a stream header has a bad length");
    std::uint8_t header[42 + 2 * 255];
    if (!fetch(pos_, header, length, "a stream header")) return false;
    const std::uint32_t nameBytes = le32(header + 24);
    // The name fills the rest of the header after its 28 fixed bytes.
    if (nameBytes != length - 28) return fail("a stream header's name length does not match");
    std::u16string name;
    for (std::uint32_t i = 0; i < nameBytes / 2; ++i) name.push_back(static_cast<char16_t>(le16(header + 28 + 2 * i)));
    // ":" name ":$DATA"
    const std::u16string suffix = u":$DATA";
    if (name.size() < 1 + suffix.size() || name.front() != u':' ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      return fail("a stream header names no data stream");
    EfsStream stream;
    // ":" name ":$DATA" is cut down to name, so "::$DATA" gives the empty name of the main stream.
    stream.name = name.substr(1, name.size() - 1 - suffix.size());
    backup_.streams.push_back(std::move(stream));
    inStream_ = true;
    pos_ += length;
    return true;
  }

  bool readSegment(std::uint32_t length) {
    if (!inStream_) return fail("a data segment comes before any stream header");
    std::uint8_t head[kSegmentHeadBytes];
    if (!fetch(pos_, head, sizeof head, "a segment header")) return false;
    // back() always exists here, because inStream_ is set only after a stream is pushed.
    EfsStream& stream = backup_.streams.back();
    const std::uint64_t offset = le64(head + 16);
    // The data's offset from the block start is the field at 24 plus 16. A field of 32 gives 48,
    // the smallest value accepted.
    const std::uint64_t headerPart = static_cast<std::uint64_t>(le32(head + 24)) + 16;
    const std::uint32_t size = le32(head + 28);
    const std::uint32_t padded = le32(head + 44);
    if (size != le32(head + 32)) return fail("a segment's two sizes differ");
    if (headerPart < kSegmentHeadBytes || headerPart + padded != length)
      return fail("a segment's length does not match its parts");
    // Size 1000 with padded 1024 passes. Padded 1536 fails because 536 is not below 512, and
    // padded 1000 fails because it is not a multiple of 512.
    if (size == 0 || size > kSegmentBytes || padded % kAlign != 0 || padded < size || padded - size >= kAlign)
      return fail("a segment's sizes are not a segment's");
    // Segments must be contiguous: each offset equals the stream data seen so far.
    if (offset != stream.size) return fail("a segment does not follow the one before it");
    // Only a stream's last segment may be shorter than its padded size, so nothing may follow a
    // short segment.
    if (!stream.segments.empty() && stream.segments.back().size != stream.segments.back().padded)
      return fail("a segment follows a stream's last segment");
    // The segment's padded bytes must lie inside the backup.
    if (pos_ + length > size_) return fail("the backup ends inside a segment");
    stream.segments.push_back(EfsSegment{pos_ + headerPart, size, padded});
    stream.size += size;
    stream.padded += padded;
    pos_ += length;
    return true;
  }

  bool finishStream() {
    if (inStream_ && backup_.streams.back().segments.empty()) return fail("a stream has no data");
    return true;
  }

  std::uint64_t size_;
  const BackupReader& read_;
  EfsBackup& backup_;
  std::string& error_;
  std::uint64_t pos_ = 0;
  bool inStream_ = false;
};

}  // namespace

bool parseEfsBackup(std::uint64_t size, const BackupReader& read, EfsBackup& backup, std::string& error) {
  backup = EfsBackup{};
  return Parser(size, read, backup, error).run();
}

}  // namespace bravik::cryptback
