#pragma once
// Which block device a path lives on, for the warning that recovered files would be written to
// the device they are being recovered from (and could overwrite what is still to be recovered).
#include <cstdint>
#include <string>

namespace bravik::platform {

// True when `path`, or its nearest existing parent folder, lies on block device `device` (a
// st_rdev number): on the device itself, on a partition of it, or on a mapped device (LVM,
// dm-crypt) built on either. False for device 0 and when nothing of the path exists.
bool pathLiesOnDevice(const std::string& path, std::uint64_t device);

}  // namespace bravik::platform
