/*
 * Encodes and decodes the record byte layout: ArchiveWriter appends to its vector, and
 * ArchiveReader advances a cursor over a borrowed buffer. Each reader method goes through take,
 * which clears ok_ at the first shortfall, so later reads fail without writing their outputs.
 */
#include "io/Archive.h"

#include <cstring>

namespace bravik {

// Low byte first: 0x1234 is stored as 34 12.
void ArchiveWriter::u16(std::uint16_t v) {
  bytes_.push_back(static_cast<std::uint8_t>(v));
  bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ArchiveWriter::u32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::u64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ArchiveWriter::str(const std::string& s) {
  const std::size_t n = s.size();
  // A length of exactly 255 cannot use one byte, because a first byte of 0xFF always announces a
  // longer prefix.
  if (n < 0xFF) {
    u8(static_cast<std::uint8_t>(n));
  } else if (n < 0xFFFE) {
    u8(0xFF);
    u16(static_cast<std::uint16_t>(n));
  } else {
    u8(0xFF);
    u16(0xFFFF);
    u32(static_cast<std::uint32_t>(n));
  }
  raw(s.data(), n);
}

void ArchiveWriter::raw(const void* data, std::size_t size) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

bool ArchiveReader::take(std::size_t n, const std::uint8_t*& at) {
  // Compares n with the bytes left instead of computing pos_ + n, so a huge length read from
  // damaged data cannot wrap around.
  if (!ok_ || n > size_ - pos_) {
    ok_ = false;
    return false;
  }
  at = data_ + pos_;
  pos_ += n;
  return true;
}

bool ArchiveReader::u8(std::uint8_t& v) {
  const std::uint8_t* p;
  if (!take(1, p)) return false;
  v = p[0];
  return true;
}

bool ArchiveReader::u16(std::uint16_t& v) {
  const std::uint8_t* p;
  if (!take(2, p)) return false;
  v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  return true;
}

bool ArchiveReader::u32(std::uint32_t& v) {
  const std::uint8_t* p;
  if (!take(4, p)) return false;
  v = 0;
  // Shifts in the highest byte first, so p[0] lands in the lowest eight bits.
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return true;
}

bool ArchiveReader::u64(std::uint64_t& v) {
  const std::uint8_t* p;
  if (!take(8, p)) return false;
  v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return true;
}

bool ArchiveReader::i32(std::int32_t& v) {
  std::uint32_t u;
  if (!u32(u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

bool ArchiveReader::str(std::string& s) {
  std::uint8_t b;
  if (!u8(b)) return false;
  std::size_t n = b;
  if (b == 0xFF) {
    std::uint16_t w;
    if (!u16(w)) return false;
    n = w;
    if (w == 0xFFFE) {  // marks a UTF-16 string, which no record of this system stores
      ok_ = false;
      return false;
    }
    if (w == 0xFFFF) {
      std::uint32_t d;
      if (!u32(d)) return false;
      n = d;
    }
  }
  const std::uint8_t* p;
  if (!take(n, p)) return false;
  s.assign(reinterpret_cast<const char*>(p), n);
  return true;
}

bool ArchiveReader::raw(void* data, std::size_t size) {
  const std::uint8_t* p;
  if (!take(size, p)) return false;
  if (size) std::memcpy(data, p, size);
  return true;
}

}  // namespace bravik
