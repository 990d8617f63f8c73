#pragma once
// The placement of a window (the 44-byte WINDOWPLACEMENT record), stored as the REG_BINARY value
// "WPData": eleven little-endian 32-bit fields in the order below. A length of 0 means that no
// placement was saved.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/settings/RegistryObject.h"

namespace bravik {

class WindowPlacementRecord : public RegistryObject {
 public:
  static constexpr std::size_t kSize = 44;

  std::uint32_t length = 0;  // kSize once a placement is filled in
  std::uint32_t flags = 0;
  std::uint32_t showCmd = 0;  // shown normally, minimised or maximised
  std::int32_t minX = 0, minY = 0;
  std::int32_t maxX = 0, maxY = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // the normal (restored) rectangle

  std::array<std::uint8_t, kSize> toBytes() const;
  void fromBytes(const std::array<std::uint8_t, kSize>& bytes);

  // Reads "WPData"; a missing value or one of another size than 44 bytes zeroes the record.
  ResultCode load(RegistryKey& key) override;
  ResultCode save(RegistryKey& key) const override;

  bool operator==(const WindowPlacementRecord& other) const { return toBytes() == other.toBytes(); }
};

}  // namespace bravik
