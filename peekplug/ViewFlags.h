#pragma once
// The view flags the host sets through SetViewFlags (PeekPlug.h), read by the viewers.
#include <cstdint>

namespace peekplug {

inline constexpr std::uint32_t kFlagFitImages = 1;
inline constexpr std::uint32_t kFlagWrapText = 2;

void setViewFlags(std::uint32_t flags);
bool viewFlag(std::uint32_t flag);

}  // namespace peekplug
