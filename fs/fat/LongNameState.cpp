/*
 * Builds a long name back to front from 32-byte long-name entries, storing UTF-16 units at the end
 * of a fixed array.
 */
#include "fs/fat/LongNameState.h"

#include "fs/fat/FatNames.h"
#include "base/Endian.h"

namespace bravik {

void LongNameState::prependGroup(const std::uint8_t* at, std::size_t units) {
  while (units > 0) {
    const std::uint16_t last = le16(at + 2 * (units - 1));
    if (last != 0x0000 && last != 0xFFFF) break;
    --units;
  }
  // Units go in from last to first, so each group keeps its order when placed in front of the
  // name.
  for (std::size_t i = units; i-- > 0;) {
    if (count_ == kKeep) return;  // the front is cut off: the name keeps its last characters
    ++count_;
    chars_[kCapacity - count_] = static_cast<char16_t>(le16(at + 2 * i));
  }
}

void LongNameState::prepend(const std::uint8_t* entry) {
  checksum_ = entry[13];
  prependGroup(entry + 28, 2);
  prependGroup(entry + 14, 6);
  prependGroup(entry + 1, 5);
}

std::string LongNameState::toUtf8() const {
  return utf16ToUtf8(chars_ + (kCapacity - count_), count_);
}

}  // namespace bravik
