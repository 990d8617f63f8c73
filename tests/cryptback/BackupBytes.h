#pragma once
// Encrypted-file backups (".$efs") put together for cryptback's tests: one main stream cut into
// 64 KB segments, the last padded to a multiple of 512 with the bytes that follow in `stored`.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/fs/ntfs/ExpectedRawStream.h"

namespace bravik::test {

// $EFS key metadata of `size` bytes: its own length, then `fill`.
inline std::vector<std::uint8_t> metadataOf(std::uint32_t size, std::uint8_t fill = 0x22) {
  std::vector<std::uint8_t> m(size, fill);
  for (int i = 0; i < 4; ++i) m[i] = static_cast<std::uint8_t>(size >> (8 * i));
  return m;
}

// `n` bytes of ciphertext stand-in, different for every `seed`.
inline std::vector<std::uint8_t> storedData(std::size_t n, std::uint8_t seed = 3) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 9));
  return v;
}

// The backup of a file of `size` bytes whose stored data (padding included) begin `stored`.
inline std::vector<std::uint8_t> backupOf(const std::vector<std::uint8_t>& stored, std::uint32_t size,
                                          const std::vector<std::uint8_t>& metadata) {
  ExpectedRawStream s;
  s.keyBlocks(metadata);
  if (size == 0) return s.bytes;
  s.streamHeader(u"");
  for (std::uint32_t offset = 0; offset < size; offset += 0x10000) {
    const std::uint32_t data = std::min<std::uint32_t>(0x10000, size - offset);
    const std::uint32_t padded = (data + 511) / 512 * 512;
    const std::uint32_t headerPart = offset == 0 ? 512 - 42 : 512;
    s.segment(offset, headerPart, data, padded, 16, stored);
  }
  return s.bytes;
}

// What an efs_raw mount reads of the file restored from that backup: the stored data up to the
// end of the last 512-byte block, then the count of padding bytes in it (nothing for an empty file).
inline std::vector<std::uint8_t> rawReadOf(const std::vector<std::uint8_t>& stored, std::uint32_t size) {
  if (size == 0) return {};
  const std::uint32_t padded = (size + 511) / 512 * 512;
  std::vector<std::uint8_t> raw(stored.begin(), stored.begin() + padded);
  raw.push_back(static_cast<std::uint8_t>((padded - size) & 0xFF));
  raw.push_back(static_cast<std::uint8_t>((padded - size) >> 8));
  return raw;
}

}  // namespace bravik::test
