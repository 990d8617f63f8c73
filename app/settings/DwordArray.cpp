/*
 * Converts the value list to and from the little-endian byte layout of a registry binary value
 * through RegistryKey.
 */
#include "app/settings/DwordArray.h"

#include "app/settings/RegistryKey.h"
#include "platform/RegistryStore.h"

namespace bravik {

ResultCode DwordArray::load(RegistryKey& key) {
  // Cleared before reading, so a failed read leaves the list empty.
  values_.clear();
  std::vector<std::uint8_t> bytes;
  const ResultCode result = key.readBinary(name_, bytes);
  if (failed(result)) return result;
  values_.reserve(bytes.size() / 4);
  // Trailing bytes short of 4 are dropped: 10 bytes give 2 values.
  for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
    values_.push_back(bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) |
                      (static_cast<std::uint32_t>(bytes[i + 3]) << 24));
  return rc::Ok;
}

ResultCode DwordArray::save(RegistryKey& key) const {
  if (values_.empty()) {
    const ResultCode result = key.deleteValue(name_);
    return result == kRegFileNotFound ? rc::Ok : result;
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(values_.size() * 4);
  // Low byte first: 0x11223344 is stored as 44 33 22 11.
  for (const std::uint32_t v : values_)
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<std::uint8_t>(v >> shift));
  return key.writeBinary(name_, bytes);
}

}  // namespace bravik
