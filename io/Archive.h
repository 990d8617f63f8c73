#pragma once
// The byte layout of every stored record of the system (descriptors, partitions file, session
// file, analyser states): little-endian integers of the stated width; a string as a length prefix
// (one byte below 255; else 0xFF and a 16-bit length below 0xFFFE; else 0xFF, 0xFFFF and a 32-bit
// length) followed by its 8-bit characters without terminator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bravik {

class ArchiveWriter {
 public:
  void u8(std::uint8_t v) { bytes_.push_back(v); }
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void u64(std::uint64_t v);
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void str(const std::string& s);
  void raw(const void* data, std::size_t size);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a stored record from memory. Every read checks the bytes left; the first read that runs
// out (or meets a malformed length) marks the archive bad, and every later read fails too, so a
// caller may read a whole record and test ok() once.
class ArchiveReader {
 public:
  ArchiveReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit ArchiveReader(const std::vector<std::uint8_t>& bytes)
      : ArchiveReader(bytes.data(), bytes.size()) {}

  bool u8(std::uint8_t& v);
  bool u16(std::uint16_t& v);
  bool u32(std::uint32_t& v);
  bool u64(std::uint64_t& v);
  bool i32(std::int32_t& v);
  bool str(std::string& s);
  bool raw(void* data, std::size_t size);

  bool ok() const { return ok_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }

 private:
  bool take(std::size_t n, const std::uint8_t*& at);

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace bravik
