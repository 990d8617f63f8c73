/*
 * Converts the record to and from its 44-byte image one 32-bit field at a time, low byte first, so
 * the stored bytes do not depend on the host's layout. It then reads or writes that image as a
 * single binary value through RegistryKey.
 */
#include "app/settings/WindowPlacementRecord.h"

#include "app/settings/RegistryKey.h"
#include "platform/RegistryStore.h"

namespace bravik {

namespace {
constexpr const char* kValueName = "WPData";
}  // namespace

std::array<std::uint8_t, WindowPlacementRecord::kSize> WindowPlacementRecord::toBytes() const {
  // Signed coordinates keep their two's-complement bits when cast; left = -8 becomes 0xFFFFFFF8
  // and is stored as F8 FF FF FF.
  const std::uint32_t fields[kSize / 4] = {length,
                                           flags,
                                           showCmd,
                                           static_cast<std::uint32_t>(minX),
                                           static_cast<std::uint32_t>(minY),
                                           static_cast<std::uint32_t>(maxX),
                                           static_cast<std::uint32_t>(maxY),
                                           static_cast<std::uint32_t>(left),
                                           static_cast<std::uint32_t>(top),
                                           static_cast<std::uint32_t>(right),
                                           static_cast<std::uint32_t>(bottom)};
  std::array<std::uint8_t, kSize> bytes{};
  for (std::size_t i = 0; i < kSize; ++i)
    bytes[i] = static_cast<std::uint8_t>(fields[i / 4] >> (8 * (i % 4)));
  return bytes;
}

void WindowPlacementRecord::fromBytes(const std::array<std::uint8_t, kSize>& bytes) {
  // Must start at zero because the loop below ORs each byte into place.
  std::uint32_t fields[kSize / 4] = {};
  for (std::size_t i = 0; i < kSize; ++i)
    fields[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
  length = fields[0];
  flags = fields[1];
  showCmd = fields[2];
  // Casting back restores the sign, so 0xFFFFFFF8 becomes -8 again.
  minX = static_cast<std::int32_t>(fields[3]);
  minY = static_cast<std::int32_t>(fields[4]);
  maxX = static_cast<std::int32_t>(fields[5]);
  maxY = static_cast<std::int32_t>(fields[6]);
  left = static_cast<std::int32_t>(fields[7]);
  top = static_cast<std::int32_t>(fields[8]);
  right = static_cast<std::int32_t>(fields[9]);
  bottom = static_cast<std::int32_t>(fields[10]);
}

ResultCode WindowPlacementRecord::load(RegistryKey& key) {
  std::array<std::uint8_t, kSize> bytes{};
  std::uint32_t storedSize = 0;
  ResultCode result = key.readBinary(kValueName, bytes, storedSize);
  // A read that succeeds but returns a value of another size is treated as invalid, so fields are
  // never filled from a short or long value.
  if (succeeded(result) && storedSize != kSize) result = kRegInvalidData;
  // On any failure the record is zeroed, so its length is 0, yet the error is still returned to
  // the caller.
  if (failed(result)) bytes.fill(0);
  fromBytes(bytes);
  return result;
}

ResultCode WindowPlacementRecord::save(RegistryKey& key) const {
  return key.writeBinary(kValueName, toBytes());
}

}  // namespace bravik
