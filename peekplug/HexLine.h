#pragma once
// One line of the hex view: the offset, 16 bytes in hexadecimal and the same bytes as
// characters ('.' for anything but printable ASCII). Bytes not (yet) read show as blanks.
#include <QString>

#include <cstdint>

namespace peekplug {

inline constexpr int kHexBytesPerLine = 16;

// `bytes`: the line's bytes that were read (at most 16; fewer at the end of the file or where a
// read failed); `available`: how many of the line's positions lie inside the file.
QString hexLine(std::uint64_t offset, const unsigned char* bytes, int count, int available);

}  // namespace peekplug
