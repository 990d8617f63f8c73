#include "platform/OsVersion.h"

#include <atomic>

namespace bravik::platform {

namespace {
// The classification tests chose: its kind and level, and whether it is set.
std::atomic<std::uint64_t> chosenForTests{0};
constexpr std::uint64_t kChosen = 1ull << 63;
}  // namespace

OsClass classifyVersion(const std::optional<VersionInfo>& version) {
  if (!version) return {PlatformKind::Unsupported, 5};
  const VersionInfo& v = *version;
  if (v.platformId == 2) {
    if (v.major < 5) return {PlatformKind::NtFamily, 2};
    return {PlatformKind::NtFamily, v.minor == 0 ? 3u : 4u};
  }
  if (v.platformId == 1) {
    const bool extended = v.major > 4 || v.minor > 0 || (v.build & 0xFFFF) > 1080;
    return extended ? OsClass{PlatformKind::Win9xExtended, 1} : OsClass{PlatformKind::Win95Base, 0};
  }
  return {PlatformKind::Unsupported, 5};
}

// Linux answers as an NT system of version 6.1, so the newer geometry request is chosen.
VersionInfo currentVersion() { return {2, 6, 1, 7601}; }

OsClass currentOsClass() {
  const std::uint64_t chosen = chosenForTests.load();
  if (chosen & kChosen)
    return {static_cast<PlatformKind>(chosen & 0xFFFFFFFF), static_cast<OsLevel>((chosen >> 32) & 0x7FFFFFFF)};
  return classifyVersion(currentVersion());
}

void setOsClassForTests(std::optional<OsClass> os) {
  chosenForTests.store(os ? kChosen | (std::uint64_t{os->level} << 32) | static_cast<std::uint32_t>(os->kind) : 0);
}

}  // namespace bravik::platform
