#pragma once
// The rights this process runs with, as far as reading devices is concerned.

namespace bravik::platform {

// True when the process runs as root (effective user id 0): a device it may not open stays
// closed for a reason that more rights cannot mend.
bool runningAsRoot();

}  // namespace bravik::platform
