#pragma once
// Expected raw streams of encrypted files, put together field by field from the layout of the
// backup format (header, key blocks, stream headers, segments), with every number given by the
// test.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bravik::test {

class ExpectedRawStream {
 public:
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    u32(static_cast<std::uint32_t>(v));
    u32(static_cast<std::uint32_t>(v >> 32));
  }
  void text(std::u16string_view t) {
    for (char16_t c : t) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
  }
  void zeros(std::size_t n) { bytes.insert(bytes.end(), n, 0); }
  void append(const std::vector<std::uint8_t>& from, std::size_t offset, std::size_t n) {
    bytes.insert(bytes.end(), from.begin() + static_cast<std::ptrdiff_t>(offset),
                 from.begin() + static_cast<std::ptrdiff_t>(offset + n));
  }

  // The header, the key stream header and the key data block.
  void keyBlocks(const std::vector<std::uint8_t>& metadata) {
    u32(0x100), text(u"ROBS"), u32(0), u32(0);
    u32(30), text(u"NTFS"), u32(0), u32(0), u32(0), u32(2), text(u"\u1910");
    u32(static_cast<std::uint32_t>(metadata.size()) + 16), text(u"GURE"), u32(0);
    append(metadata, 0, metadata.size());
  }
  void streamHeader(std::u16string_view name) {
    const std::u16string tag = u":" + std::u16string(name) + u":$DATA";
    u32(static_cast<std::uint32_t>(2 * name.size() + 42)), text(u"NTFS"), u32(0), u32(0), u32(0);
    u32(static_cast<std::uint32_t>(2 * name.size() + 14)), text(tag);
  }
  // One segment whose data are `padded` bytes of `stored` from `offset`.
  void segment(std::uint64_t offset, std::uint32_t headerPart, std::uint32_t dataSize, std::uint32_t padded,
               std::uint32_t k, const std::vector<std::uint8_t>& stored) {
    const std::size_t start = bytes.size();
    u32(headerPart + padded), text(u"GURE"), u32(0), u64(offset), u32(headerPart - 16);
    u32(dataSize), u32(dataSize), u32(k * 0x1010000), u32(0x1010B), u32(padded);
    zeros(start + headerPart - bytes.size());
    append(stored, static_cast<std::size_t>(offset), padded);
  }

  std::vector<std::uint8_t> bytes;
};

}  // namespace bravik::test
