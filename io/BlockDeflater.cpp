#include "io/BlockDeflater.h"

#include "io/CompressedImageLayout.h"

namespace bravik {

BlockDeflater::BlockDeflater() { ready_ = deflateInit(&stream_, kCompressedImageLevel) == Z_OK; }

BlockDeflater::~BlockDeflater() {
  if (ready_) deflateEnd(&stream_);
}

std::size_t BlockDeflater::deflate(const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
  if (!ready_ || deflateReset(&stream_) != Z_OK) return 0;
  stream_.next_in = const_cast<Bytef*>(data);
  stream_.avail_in = static_cast<uInt>(size);
  stream_.next_out = out;
  stream_.avail_out = static_cast<uInt>(size);
  // With no room left before the end the result is not shorter: the block is stored raw.
  if (::deflate(&stream_, Z_FINISH) != Z_STREAM_END) return 0;
  const std::size_t packed = size - stream_.avail_out;
  return packed < size ? packed : 0;
}

}  // namespace bravik
