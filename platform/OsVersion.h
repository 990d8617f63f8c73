#pragma once
// Classification of the running system, which selects device paths and requests. Linux reports
// the NT family, so the NT code paths are the Linux ones; the Windows 9x paths stay reachable
// through `classifyVersion` for tests with a simulated driver.
#include <cstdint>
#include <optional>

namespace bravik::platform {

enum class PlatformKind : std::uint32_t { NtFamily = 0, Win9xExtended = 1, Win95Base = 2, Unsupported = 3 };

// Windows 95, 98 or Me: volumes through VWIN32, disks through the QXIO driver.
constexpr bool isWin9x(PlatformKind kind) { return kind == PlatformKind::Win9xExtended || kind == PlatformKind::Win95Base; }

// 0 Windows 95, 1 later 9x, 2 NT before 5, 3 NT 5.0 (or x.0), 4 NT 5.1 and later, 5 unknown.
using OsLevel = std::uint32_t;

struct VersionInfo {
  std::uint32_t platformId;  // 1 Windows 9x, 2 NT family
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t build;
};

struct OsClass {
  PlatformKind kind;
  OsLevel level;
};

// `version` empty means the version query failed.
OsClass classifyVersion(const std::optional<VersionInfo>& version);

// The version this system reports for itself, and its classification.
VersionInfo currentVersion();
OsClass currentOsClass();

// Makes currentOsClass answer `os` (empty restores the real classification), so that tests take
// the Windows 9x paths against a simulated system. Set it before the code under test runs.
void setOsClassForTests(std::optional<OsClass> os);

}  // namespace bravik::platform
