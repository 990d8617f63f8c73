#include "platform/OsVersion.h"

namespace bravik::platform {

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

OsClass currentOsClass() { return classifyVersion(currentVersion()); }

}  // namespace bravik::platform
