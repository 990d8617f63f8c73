#pragma once
// zlib's compress2 at the compressed image's level, with its state kept from block to block:
// compress2 sets up (and the allocator maps and zeroes) some 270 KB of state for every call,
// which costs more than many blocks take to compress. The state is reset before each block, so
// the output is byte for byte what compress2 gives. One per thread.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

namespace bravik {

class BlockDeflater {
 public:
  BlockDeflater();
  ~BlockDeflater();
  BlockDeflater(const BlockDeflater&) = delete;
  BlockDeflater& operator=(const BlockDeflater&) = delete;

  // Compresses the `size` bytes at `data` into `out` (room for `size` bytes). Returns the
  // compressed length, or 0 when the result would not be shorter (the block is stored raw).
  std::size_t deflate(const std::uint8_t* data, std::size_t size, std::uint8_t* out);

 private:
  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace bravik
