/*
 * Adapts a preview source to a QIODevice. readData clamps each request to the bytes left before
 * size() and hands it to readSource. readSource splits the request into pieces of at most 1 MiB
 * and passes each piece's 64-bit offset as its low and high 32-bit halves.
 */
#include "peekplug/SourceDevice.h"

#include <algorithm>
#include <limits>

namespace peekplug {

namespace {
constexpr qint64 kPiece = 1 << 20;
}

qint64 readSource(Source& source, std::uint64_t offset, char* buffer, qint64 length) {
  qint64 done = 0;
  while (done < length) {
    const auto piece = static_cast<std::uint32_t>(std::min(kPiece, length - done));
    const std::uint64_t at = offset + static_cast<std::uint64_t>(done);
    const std::uint32_t got = source.read(static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(at >> 32),
                                          piece, buffer + done);
    // A reply of zero bytes, or one larger than the piece asked for, stops the loop, and the
    // caller gets the shorter count.
    if (got == 0 || got > piece) break;
    done += got;
  }
  return done;
}

SourceDevice::SourceDevice(Source& source) : source_(source) { open(QIODevice::ReadOnly); }

qint64 SourceDevice::size() const {
  const std::uint64_t bytes = source_.size();
  // A source larger than qint64 can hold reports qint64's maximum.
  return bytes > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())
             ? std::numeric_limits<qint64>::max()
             : static_cast<qint64>(bytes);
}

qint64 SourceDevice::readData(char* data, qint64 maxSize) {
  const qint64 at = pos();
  const qint64 length = std::min(maxSize, size() - at);
  if (length <= 0) return 0;
  return readSource(source_, static_cast<std::uint64_t>(at), data, length);
}

qint64 SourceDevice::writeData(const char*, qint64) { return -1; }

}  // namespace peekplug
